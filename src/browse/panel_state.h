#pragma once
// What the common panel keys remember between keys, for every panel of the
// process: the three patterns, the search direction, the last sort's
// choices, and whether the last key already drew the line area.

#include "tui/search_pattern.h"

enum SortType { sort_textual = 0, sort_unsigned = 1, sort_signed = 2 };

struct PanelState {
    SearchPattern find_pattern;
    SearchPattern filter_pattern; // include and exclude
    SearchPattern sort_pattern;
    bool find_forwards = true;
    bool sort_ascending = true;
    int sort_type = sort_textual;
    // Set by a key that drew what it changed; the main loop then skips the
    // full redraw of the line area and clears it.
    bool lines_drawn = false;
};

// The single instance.
PanelState& panel_state();
// Unsets the patterns and restores the first values.
void reset_panel_state();
// Makes `kept` the pattern that `given` holds, as given under the same
// settings.
void adopt_pattern(SearchPattern& kept, const SearchPattern& given);
