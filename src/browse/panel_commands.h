#pragma once
// The common panel keys that ask, search or build: each takes the panel the
// key was pressed on, leaves its message on the status line and gives 1.

#include <cstdint>

class Panel;

// Alt+G (panel_goto_line.cc).
int32_t goto_line(Panel& panel);
// /, n, \ and the tagged-line searches (panel_find.cc).
int32_t find_asking(Panel& panel);
int32_t find_next(Panel& panel);
int32_t reverse_find(Panel& panel);
int32_t find_previous_tag(Panel& panel);
int32_t find_next_tag(Panel& panel);
// T, U, i and x (panel_filter.cc).
int32_t tag_matching(Panel& panel);
int32_t untag_matching(Panel& panel);
int32_t include_matching(Panel& panel);
int32_t exclude_matching(Panel& panel);
// S and N (panel_sort.cc).
int32_t sort_asking(Panel& panel);
int32_t snapshot(Panel& panel);
// Ctrl-L (panel_repeat_key.cc).
int32_t repeat_keypress(Panel& panel);
// p and Ctrl-P (panel_print_file.cc).
int32_t print_to_named_file(Panel& panel);
int32_t append_to_print_file(Panel& panel);

// Gives a new panel to the session manager through the push hook; without
// one the panel is deleted.
void hand_over(Panel* panel);
// The number of rows that show lines.
int panel_rows();
