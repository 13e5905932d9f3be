#pragma once
// A Panel is a scrollable list of lines with a title: every screen of the
// browser is one. The base owns the lines and the invariants on the current
// line; subclasses fill in the virtual slots.

#include <cstddef>
#include <cstdint>
#include <iosfwd>

#include "base/list.h"
#include "base/shared_str.h"
#include "browse/line.h"

// Lines are cut to this many characters when printed.
inline constexpr std::size_t print_line_max = 500;
// The "=== title ===" header of a print-out is exactly this long.
inline constexpr std::size_t print_header_length = 499;
// Ctrl+PgUp and Ctrl+PgDn move the current line this far.
inline constexpr int jump_lines = 5;
// Lines are drawn from this row on; rows 0 to 2 are the title, the hints
// and the status line.
inline constexpr int first_line_row = 3;
// Horizontal scrolling stops where the widest line text ends.
inline constexpr int hscroll_width = 500;

// What a move of the current line or of the view leaves to redraw.
enum class Redraw {
    none,          // nothing moved
    current_lines, // the old and the new current line, both on screen
    all_lines,     // the view moved: the whole line area
};

class Panel {
  public:
    int hscroll = 0;
    // Owned, in display order. Filled through add_line only: the panel
    // keeps the count and the current line beside the list.
    ListOf<Line> lines;
    int session = 0;
    int level = 0;
    SharedStr title;        // without the class's prefix
    Panel* below = nullptr; // not owned

    explicit Panel(SharedStr title = SharedStr()) : title(title) {}
    Panel& operator=(const Panel&) = delete;

    // A panel of the same class with no lines, no title and current -1.
    virtual Panel* make_empty() const;
    // Written before the title on row 0 and in print-outs.
    virtual SharedStr title_prefix() const;
    // The same class with a clone of every line; `below` is copied too.
    virtual Panel* clone() const;
    virtual ~Panel() = default;
    // The text of row 1: the common keys, then the current line's.
    virtual SharedStr key_hints() const;
    // 1 when the key was consumed. This base offers the key to the current
    // line first, then to the common key table (panel_keys.cc).
    virtual int32_t handle_key(int key);

    // Appends the line, which the panel now owns, and makes line 0 current.
    void add_line(Line* line);
    int line_count() const { return count_; }
    // The index of the line on the first row of the line area.
    int top() const { return top_; }
    // -1 when there are no lines.
    int current() const { return current_; }
    Line* current_line() const { return current_line_; }

    // Moving the current line and the view. `rows` is the number of rows
    // that show lines. Each keeps, when there are lines, 0 <= current <
    // line_count() and top <= current < top + rows, and does nothing on a
    // panel without lines.

    // Makes the index (brought into range) current, moving top just enough
    // to show it.
    Redraw set_current(int index, int rows);
    // After the screen changed size: this panel and every panel below it
    // move top forward just far enough to show their current line.
    void fix_top(int rows);
    Redraw line_up(int rows);
    Redraw line_down(int rows);
    Redraw page_up(int rows);
    Redraw page_down(int rows);
    Redraw go_home();
    Redraw go_end(int rows);
    // jump_lines up or down.
    Redraw jump_up(int rows);
    Redraw jump_down(int rows);
    // The view one line up or down; the current line stays on screen.
    Redraw scroll_up(int rows);
    Redraw scroll_down(int rows);

    // Calls visit(index, line) for at most `count` lines from index `first`
    // on, in order, walking the list once; returns how many it visited.
    template <class Visit> int visit_lines(int first, int count, Visit visit) const;
    // The lines on the `rows` rows of the line area, from top.
    template <class Visit> int visit_visible(int rows, Visit visit) const {
        return visit_lines(top_, rows, visit);
    }

    // Drawing on the screen: row 0, row 1, the line area, and one index of
    // it (only when it is on screen).
    void draw_title() const;
    void draw_hints() const;
    void draw_lines() const;
    void draw_line(int index) const;
    // Draws what a move left to redraw; `old_current` is the current index
    // before the move.
    void redraw(Redraw what, int old_current) const;

    // A blank line, the header, a blank line, then the lines.
    void print_to(std::ostream& out) const;
    // Each line's text cut to print_line_max characters, unprintable bytes
    // as ".", and a newline; with `flush_each`, the stream is flushed after
    // every line.
    void print_lines(std::ostream& out, bool flush_each = false) const;

  protected:
    Panel(const Panel& other);
    // What make_empty keeps of a panel: nothing of this base.
    struct EmptyCopy {};
    Panel(const Panel&, EmptyCopy) {}

  private:
    // The line at an index in range, walked to from the nearest of the
    // first, the current and the last line.
    Line* line_at(int index) const;
    // current brought into range, then top moved as little as it must to
    // show it.
    void move_to(int current, int top, int rows);
    Redraw redraw_after(int old_current, int old_top) const;
    // One row of the line area; a null line clears it.
    void draw_row(int row, const Line* line, bool is_current) const;

    int top_ = 0;
    int current_ = -1;
    int count_ = 0;
    Line* current_line_ = nullptr; // not owned: one of `lines`
};

template <class Visit> int Panel::visit_lines(int first, int count, Visit visit) const {
    if (first < 0) {
        count += first;
        first = 0;
    }
    if (count <= 0 || first >= count_) return 0;
    int visited = 0;
    for (Line* line = line_at(first); line && visited < count;
         line = static_cast<Line*>(line->next)) {
        visit(first + visited, *line);
        ++visited;
    }
    return visited;
}

// Appends one printed line (cut, unprintable bytes replaced, newline).
void print_line_text(std::ostream& out, const SharedStr& text);
