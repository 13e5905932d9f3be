// The common key table of every panel, beside its hints.

#include "base/hooks.h"
#include "base/settings.h"
#include "browse/panel.h"
#include "browse/panel_commands.h"
#include "browse/panel_state.h"
#include "tui/key_codes.h"
#include "tui/screen.h"

#include <algorithm>

namespace {

// Movement of the current line and the view.
struct MoveKey {
    int key;
    // Gets the number of line rows on screen and returns what has to be drawn again.
    Redraw (*move)(Panel& panel, int rows);
};

// These wrappers give the panel's moves one signature, so that a table row can hold any of them.
Redraw up(Panel& p, int rows) {
    return p.line_up(rows);
}
Redraw down(Panel& p, int rows) {
    return p.line_down(rows);
}
Redraw page_up(Panel& p, int rows) {
    return p.page_up(rows);
}
Redraw page_down(Panel& p, int rows) {
    return p.page_down(rows);
}
// The row count is dropped, since go_home takes none.
Redraw home(Panel& p, int) {
    return p.go_home();
}
Redraw end(Panel& p, int rows) {
    return p.go_end(rows);
}
Redraw jump_up(Panel& p, int rows) {
    return p.jump_up(rows);
}
Redraw jump_down(Panel& p, int rows) {
    return p.jump_down(rows);
}
Redraw view_up(Panel& p, int rows) {
    return p.scroll_up(rows);
}
Redraw view_down(Panel& p, int rows) {
    return p.scroll_down(rows);
}

constexpr MoveKey move_keys[] = {
    {key_up, up},
    {key_ctrl('E'), up},
    {key_down, down},
    {key_ctrl('X'), down},
    {key_pgup, page_up},
    {key_ctrl('R'), page_up},
    {key_pgdn, page_down},
    {key_ctrl('C'), page_down},
    {key_home, home},
    {key_end, end},
    {key_ctrl_mod | key_pgup, jump_up},
    {key_alt | key_pgup, jump_up},
    {key_ctrl_mod | key_pgdn, jump_down},
    {key_alt | key_pgdn, jump_down},
    {key_ctrl('W'), view_up},
    {key_ctrl('Z'), view_down},
};

// Horizontal scrolling: the new hscroll from the old one, before it is
// kept within 0 and hscroll_width - screen_columns.
struct ScrollKey {
    int key;
    int (*scroll)(int hscroll, int half_screen);
};

// On a screen of 80 columns Ctrl-A and Ctrl-F move by 40. Ctrl-Right asks for hscroll_width
// itself, and the limit then brings it down to hscroll_width - 80.
constexpr ScrollKey scroll_keys[] = {
    {key_left, [](int h, int) { return h - 8; }},
    {key_ctrl('S'), [](int h, int) { return h - 8; }},
    {key_right, [](int h, int) { return h + 8; }},
    {key_ctrl('D'), [](int h, int) { return h + 8; }},
    {key_ctrl('A'), [](int h, int half) { return h - half; }},
    {key_ctrl('F'), [](int h, int half) { return h + half; }},
    {key_ctrl_mod | key_left, [](int, int) { return 0; }},
    {key_ctrl_mod | key_right, [](int, int) { return hscroll_width; }},
};

// Settings flags that a key turns on and off, with the message for each
// new state.
struct ToggleKey {
    int key;
    // A pointer to member, so that one piece of code in handle_key can flip whichever flag the row
    // names.
    bool Settings::*flag;
    const char* when_on;
    const char* when_off;
};

constexpr ToggleKey toggle_keys[] = {
    {key_alt_letter('R'), &Settings::ere_search, "ERE searching enabled", "ERE searching disabled"},
    {key_alt_letter('I'), &Settings::case_sensitive, "case sensitivity enabled",
     "case sensitivity disabled"},
    {key_ctrl('K'), &Settings::keep_going, "keep going on error", "stop on error"},
};

// Commands get no row count and no redraw from handle_key: each one draws and reports for itself,
// and its result is returned as it is.
struct CommandKey {
    int key;
    int32_t (*run)(Panel& panel);
};

constexpr CommandKey command_keys[] = {
    {key_alt_letter('G'), goto_line},
    {'/', find_asking},
    {'f', find_asking},
    {key_f(9), find_asking},
    {'n', find_next},
    {key_f(10), find_next},
    {'\\', reverse_find},
    {key_ctrl_mod | key_home, find_previous_tag},
    {key_alt | key_home, find_previous_tag},
    {key_ctrl_mod | key_end, find_next_tag},
    {key_alt | key_end, find_next_tag},
    {'T', tag_matching},
    {'U', untag_matching},
    {'i', include_matching},
    {'x', exclude_matching},
    {'S', sort_asking},
    {'N', snapshot},
    {key_ctrl('L'), repeat_keypress},
    {'p', print_to_named_file},
    {key_ctrl('P'), append_to_print_file},
};

// Gives the first row with the key, or null. A key entered twice in a table would reach only its
// upper row.
template <class Row, std::size_t N> const Row* row_for(const Row (&table)[N], int key) {
    auto found = std::find_if(table, table + N, [key](const Row& r) { return r.key == key; });
    return found == table + N ? nullptr : found;
}

void scroll_sideways(Panel& p, const ScrollKey& row) {
    if (p.line_count() == 0) return;
    const int columns = screen_columns();
    const int wanted = row.scroll(p.hscroll, columns / 2);
    // The lower limit is applied last, so a screen wider than hscroll_width gives 0 and not a
    // negative scroll, which draw_row would turn into a huge offset.
    const int hscroll = std::max(std::min(wanted, hscroll_width - columns), 0);
    // At either edge nothing changes, and the lines are not drawn again.
    if (hscroll == p.hscroll) return;
    p.hscroll = hscroll;
    p.draw_lines();
}

} // namespace

// Takes ownership of the panel: without a session it is deleted at once, so callers must not use
// it afterwards.
void hand_over(Panel* panel) {
    if (hooks().push_panel) {
        hooks().push_panel(panel);
    } else {
        delete panel;
    }
}

// Must agree with the row count that drawing uses, or a move could leave the current line outside
// the drawn view.
int panel_rows() {
    return screen_lines() - first_line_row;
}

// Esc is offered only above level 0 and n only once there is a pattern to repeat; the current
// line's own hints come last.
SharedStr Panel::key_hints() const {
    SharedStr hints("q");
    if (level != 0) hints += ", Esc";
    hints += ", p, f";
    if (panel_state().find_pattern.is_set()) hints += ",n";
    hints += ", i,x, S, r,R, A,O,L,I, @";
    if (Line* line = current_line()) hints += line->key_hints();
    return hints;
}

// The current line sees the key first and can so take over any key of the tables. The tables
// follow in the order moves, scrolling, toggles, commands. 1 means the key was used, 0 that
// nothing here knows it.
int32_t Panel::handle_key(int key) {
    if (Line* line = current_line(); line && line->handle_key(key)) return 1;
    PanelState& state = panel_state();
    if (const MoveKey* row = row_for(move_keys, key)) {
        // Read before the move changes it, because redraw needs the old index to repaint that
        // line.
        const int old_current = current_;
        redraw(row->move(*this, panel_rows()), old_current);
        state.lines_drawn = true;
        return 1;
    }
    if (const ScrollKey* row = row_for(scroll_keys, key)) {
        scroll_sideways(*this, *row);
        state.lines_drawn = true;
        return 1;
    }
    if (const ToggleKey* row = row_for(toggle_keys, key)) {
        bool& flag = settings().*(row->flag);
        // The flag is flipped in the shared settings, so it holds for every panel, and the message
        // is chosen by the new state.
        flag = !flag;
        show_status(flag ? row->when_on : row->when_off);
        state.lines_drawn = true;
        return 1;
    }
    if (const CommandKey* row = row_for(command_keys, key)) return row->run(*this);
    return 0;
}
