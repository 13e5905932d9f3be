// The session keys' joins with the panel base and the line classes.

#include "browse/browser_seams.h"

#include "browse/line_mem_section.h"
#include "browse/line_slide_matcher.h"
#include "browse/open_path.h"
#include "browse/panel.h"
#include "browse/panel_state.h"
#include "browse/panel_text.h"

void draw_current_panel(const Panel& panel) {
    panel.draw_title();
    panel.draw_hints();
    // The title and hints are drawn on every pass; only the lines can be skipped.
    if (!panel_state().lines_drawn) panel.draw_lines();
    // Cleared even when nothing was skipped, so one early drawing saves just one pass.
    panel_state().lines_drawn = false;
}

void draw_panel_lines(const Panel& panel) {
    panel.draw_lines();
}

Panel* make_text_panel(const char* name) {
    return new PanelText(SharedStr(name));
}

// The panel comes from new, so the caller must pass it on to an owner or delete it.
Panel* read_text_panel(const char* name, std::istream& in) {
    return new PanelText(SharedStr(name), in);
}

void open_named_path(const char* path) {
    open_path(path);
}

Line* make_mem_section_line(MemSection& section) {
    return new LineMemSection(&section);
}

Line* make_slide_matcher_line(int matcher) {
    return new LineSlideMatcher(uint32_t(matcher));
}
