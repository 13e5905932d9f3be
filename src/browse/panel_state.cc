#include "browse/panel_state.h"

#include <string>

PanelState& panel_state() {
    static PanelState state;
    return state;
}

void reset_panel_state() {
    PanelState& s = panel_state();
    s.find_pattern.unset();
    s.filter_pattern.unset();
    s.sort_pattern.unset();
    s.find_forwards = true;
    s.sort_ascending = true;
    s.sort_type = sort_textual;
    s.lines_drawn = false;
}

void adopt_pattern(SearchPattern& kept, const SearchPattern& given) {
    std::string message;
    // The text compiled a moment ago under these settings, so it compiles
    // again.
    (void)kept.set(given.text(), message);
}
