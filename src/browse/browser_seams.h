#pragma once
// What the session keys build from the panel base and the line classes:
// drawing the current panel and the panels of text, files, sections and
// slide matchers.

#include <iosfwd>

class Line;
class MemSection;
class Panel;

// Row 0, row 1 and, unless the last key already drew them, the line area of
// `panel`; the lines-drawn flag is cleared either way.
void draw_current_panel(const Panel& panel);
// The line area alone, as automatic refresh redraws it.
void draw_panel_lines(const Panel& panel);

// A text panel named `name` with no lines, or with the lines of `in`.
Panel* make_text_panel(const char* name);
Panel* read_text_panel(const char* name, std::istream& in);
// A directory or file the user named, opened as a panel and pushed.
void open_named_path(const char* path);
// The line of a memory section in the memory-sections panel, and of a slide
// matcher in the slide-matchers panel.
Line* make_mem_section_line(MemSection& section);
Line* make_slide_matcher_line(int matcher);
