// Find, find-next, its direction, and the searches for tagged lines.

#include "base/hooks.h"
#include "browse/panel.h"
#include "browse/panel_commands.h"
#include "browse/panel_state.h"
#include "tui/prompts.h"
#include "tui/screen.h"

namespace {

// The messages of one kind of search.
struct SearchMessages {
    const char* searching;
    const char* found;
    const char* not_found;
};

constexpr SearchMessages pattern_messages = {"searching for pattern ...", "found pattern ok",
                                             "not found pattern"};
constexpr SearchMessages tag_messages = {"searching for tag ...", "found tag ok", "not found tag"};

// Walks from the line next to the current one, nearest first, to the first
// line that passes `test`, polling Esc after every line that does not.
template <class Test>
int32_t search(Panel& p, bool forwards, const SearchMessages& messages, Test test) {
    // Only a found line moves, and the move draws itself.
    panel_state().lines_drawn = true;
    const Line* line = p.current_line();
    if (!line) {
        show_status(messages.not_found);
        return 1;
    }
    show_status(messages.searching);
    refresh_screen();
    // A key typed before the search began is not a request to stop it.
    (void)interrupted();
    int index = p.current();
    const int step = forwards ? 1 : -1;
    for (;;) {
        line = static_cast<const Line*>(forwards ? line->next : line->prev);
        index += step;
        if (!line) {
            show_status(messages.not_found);
            break;
        }
        if (test(*line)) {
            const int old_current = p.current();
            p.redraw(p.set_current(index, panel_rows()), old_current);
            show_status(messages.found);
            break;
        }
        if (interrupted()) {
            show_status("interrupted");
            break;
        }
    }
    return 1;
}

} // namespace

int32_t find_asking(Panel& p) {
    PanelState& state = panel_state();
    // The pattern takes the place of the earlier one only once the question
    // after it is answered too.
    SearchPattern given;
    if (!given.give("find")) return 1;
    move_to_row(2);
    int forwards = 1;
    if (!prompt_yes_no("forwards: ", forwards)) {
        show_status("aborted");
        return 1;
    }
    adopt_pattern(state.find_pattern, given);
    state.find_forwards = forwards != 0;
    return find_next(p);
}

int32_t find_next(Panel& p) {
    const SearchPattern& pattern = panel_state().find_pattern;
    if (!pattern.is_set()) {
        show_status("no previous search");
        return 1;
    }
    return search(p, panel_state().find_forwards, pattern_messages,
                  [&](const Line& line) { return pattern.matches(line.text().c_str()); });
}

int32_t reverse_find(Panel&) {
    PanelState& state = panel_state();
    if (!state.find_pattern.is_set()) {
        show_status("no previous search");
        return 1;
    }
    state.find_forwards = !state.find_forwards;
    show_status(state.find_forwards ? "next 'find-next' will scan forwards"
                                    : "next 'find-next' will scan backwards");
    state.lines_drawn = true;
    return 1;
}

int32_t find_previous_tag(Panel& p) {
    return search(p, false, tag_messages, [](const Line& line) { return line.tagged != 0; });
}

int32_t find_next_tag(Panel& p) {
    return search(p, true, tag_messages, [](const Line& line) { return line.tagged != 0; });
}
