// New panels of a panel's lines sorted after a pattern, and of a snapshot
// of their texts.

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/char_class.h"
#include "base/number_text.h"
#include "base/words.h"
#include "browse/line_text.h"
#include "browse/panel.h"
#include "browse/panel_commands.h"
#include "browse/panel_state.h"
#include "tui/prompts.h"
#include "tui/screen.h"

namespace {

// Indexed by the sort type, so the order here must follow the values of the sort constants.
constexpr const char* sort_names[] = {"textual", "unsigned-numeric", "signed-numeric"};

// What one line sorts by. Small and plain, so that sorting moves little;
// the texts that `key` points into are kept beside the entries.
struct SortEntry {
    const char* key;
    // Stays 0 in a textual sort, which compares only the keys.
    uint64_t number;
    const Line* line;
};

// The number at the start of a key: space, one sign, then a digit; 0 when
// there is none.
uint64_t key_number(const char* key) {
    key = skip_space(key);
    bool negative = false;
    // Steps over the sign and notes whether it was a minus; a second sign is not a digit and makes
    // the result 0.
    if (*key == '+' || *key == '-') negative = *key++ == '-';
    if (!is_digit(*key)) return 0;
    const uint64_t value = read_number(key);
    // "-5" becomes 2^64 - 5, which the signed comparison reads as -5 and the unsigned one places
    // near the very top.
    return negative ? 0 - value : value;
}

std::vector<SortEntry> sort_entries(const Panel& p, const SearchPattern& pattern, int type,
                                    std::vector<SharedStr>& texts) {
    std::vector<SortEntry> entries;
    entries.reserve(std::size_t(p.line_count()));
    // Room for every line at once, so the vector does not reallocate while entries point into its
    // texts.
    texts.reserve(std::size_t(p.line_count()));
    for (const Line* line : p.lines) {
        texts.push_back(line->text());
        const char* text = texts.back().c_str();
        // A line without the pattern keeps an empty key and the number 0, so it comes first in an
        // ascending textual sort.
        SortEntry e{"", 0, line};
        std::size_t start = 0, end = 0;
        // The key starts right after the match: with the pattern "size=", the text "size=12 a" has
        // the key "12 a" and the number 12.
        if (pattern.find(text, start, end)) e.key = text + end;
        if (type != sort_textual) e.number = key_number(e.key);
        entries.push_back(e);
    }
    return entries;
}

void sort_by(std::vector<SortEntry>& entries, int type, bool ascending) {
    auto order = [&](auto less) {
        if (ascending) {
            std::stable_sort(entries.begin(), entries.end(), less);
        } else {
            // Descending order swaps the arguments instead of reversing the result, so lines with
            // equal keys keep their old order both ways.
            std::stable_sort(entries.begin(), entries.end(),
                             [&](const SortEntry& a, const SortEntry& b) { return less(b, a); });
        }
    };
    switch (type) {
    case sort_textual:
        order([](const SortEntry& a, const SortEntry& b) { return std::strcmp(a.key, b.key) < 0; });
        break;
    case sort_unsigned:
        order([](const SortEntry& a, const SortEntry& b) { return a.number < b.number; });
        break;
    default:
        order([](const SortEntry& a, const SortEntry& b) {
            return int64_t(a.number) < int64_t(b.number);
        });
        break;
    }
}

} // namespace

// Asks for the pattern, the direction and the type in turn; giving up at any of them leaves the
// stored sort settings as they were. The sorted lines go to a new panel, and p keeps its own
// order.
int32_t sort_asking(Panel& p) {
    PanelState& state = panel_state();
    // As with find, the pattern counts only once every question is answered.
    SearchPattern given;
    if (!given.give("sort after")) return 1;
    move_to_row(2);
    int ascending = 1;
    if (!prompt_yes_no("ascending: ", ascending)) {
        show_status("aborted");
        return 1;
    }
    ChoiceOption options[] = {{sort_names[sort_textual], sort_textual},
                              {sort_names[sort_unsigned], sort_unsigned},
                              {sort_names[sort_signed], sort_signed}};
    int chosen = 0;
    move_to_row(2);
    if (!prompt_choice("comparison type: ", options, 3, sort_textual, chosen)) {
        show_status("aborted");
        return 1;
    }
    adopt_pattern(state.sort_pattern, given);
    state.sort_ascending = ascending != 0;
    // chosen is used as an index into options, and the sort type is the value stored there.
    state.sort_type = options[chosen].value;
    show_status("sorting ...");

    // Has to live until the sort is over, since the keys point into these texts.
    std::vector<SharedStr> texts;
    std::vector<SortEntry> entries = sort_entries(p, state.sort_pattern, state.sort_type, texts);
    sort_by(entries, state.sort_type, state.sort_ascending);
    Panel* made = p.make_empty();
    made->title = p.title + ", " + sort_names[state.sort_type] + " sort " +
                  state.sort_pattern.text() + (state.sort_ascending ? " asc" : " desc");
    for (const SortEntry& e : entries) made->add_line(e.line->clone());
    show_status("");
    hand_over(made);
    return 1;
}

// Each line is replaced by a plain text line with its present text and tag, so the new panel keeps
// what was shown at this moment.
int32_t snapshot(Panel& p) {
    show_status("snapshotting ...");
    Panel* made = p.make_empty();
    made->title = p.title + ", snapshotted";
    for (const Line* line : p.lines) made->add_line(new LineText(line->text(), line->tagged));
    show_status("");
    hand_over(made);
    return 1;
}
