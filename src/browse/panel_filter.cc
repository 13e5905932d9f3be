// Tagging lines by pattern, and new panels of the lines that a pattern
// includes or excludes.

#include <cstdio>

#include "browse/panel.h"
#include "browse/panel_commands.h"
#include "browse/panel_state.h"
#include "tui/screen.h"

namespace {

// Lines that do not match keep the tag they have, so several taggings in a row add up.
int32_t set_tags(Panel& p, const char* word, const char* working, int32_t tagged) {
    // Each tagging asks for a pattern of its own, kept by nobody.
    SearchPattern tag_pattern;
    if (!tag_pattern.give(word)) return 1;
    show_status(working);
    unsigned matches = 0;
    for (Line* line : p.lines) {
        if (!tag_pattern.matches(line->text().c_str())) continue;
        line->tagged = tagged;
        ++matches;
    }
    char message[32];
    std::snprintf(message, sizeof message, "%u matches", matches);
    show_status(message);
    return 1;
}

// Builds a panel of the same kind as p, holding clones of the chosen lines in their old order; p
// itself is left unchanged.
int32_t filter(Panel& p, const char* word, const char* working, const char* title_word,
               bool include) {
    SearchPattern& pattern = panel_state().filter_pattern;
    if (!pattern.give(word)) return 1;
    show_status(working);
    // An empty pattern means the tags decide: including then takes the tagged lines, excluding the
    // untagged ones.
    const bool by_tags = pattern.text()[0] == '\0';
    Panel* made = p.make_empty();
    made->title = p.title + title_word + (by_tags ? "tags" : pattern.text());
    for (const Line* line : p.lines) {
        const bool hit = by_tags ? line->tagged != 0 : pattern.matches(line->text().c_str());
        // One comparison serves both commands: include keeps the hits, exclude the misses.
        if (hit == include) made->add_line(line->clone());
    }
    show_status("");
    // This has to come last, since hand_over may delete the panel.
    hand_over(made);
    return 1;
}

} // namespace

int32_t tag_matching(Panel& p) {
    return set_tags(p, "tag lines matching", "tagging...", 1);
}

int32_t untag_matching(Panel& p) {
    return set_tags(p, "untag lines matching", "untagging...", 0);
}

int32_t include_matching(Panel& p) {
    return filter(p, "include lines matching", "including ...", ", include ", true);
}

int32_t exclude_matching(Panel& p) {
    return filter(p, "exclude lines matching", "excluding ...", ", exclude ", false);
}
