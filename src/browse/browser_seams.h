#pragma once
// The browser's few joins with the work of the panel, data-command and
// data-panel code: each is one function here, so that joining them is one
// edit in browser_seams.cc.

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

// The data commands the session keys ?, @, C and Shift+F1 to Shift+F12 run,
// without a field context.
void evaluate_command();
void show_def_at_address();
void show_code_at_address();
void give_slide_matcher(int matcher);
// The memory clipboard, released when the browser ends.
void release_memory_clipboard();
