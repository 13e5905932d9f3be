/*
 * Keeps the current line and scroll position over a linked list of lines, and prints those lines
 * as plain text. Movement commands work out a target and pass it to move_to, which clamps it and
 * keeps the current line within the visible rows; redraw_after then compares old and new positions
 * to tell the caller how much to repaint. current_ and current_line_ name the same line as index
 * and pointer, so they must change together.
 */
#include "browse/panel.h"

#include "expr/instance_layout.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ostream>

namespace {

// A screen too small to show a line still moves as if it showed one.
int at_least_one(int rows) {
    return std::max(rows, 1);
}

// Does not check for the list's ends: the caller must keep steps within it.
Line* walk(ListElement* from, int steps) {
    for (; steps > 0; --steps) from = from->next;
    for (; steps < 0; ++steps) from = from->prev;
    return static_cast<Line*>(from);
}

} // namespace

// The current line is looked up again in the copied list, since the other panel's pointer would
// lead into the other panel's lines. lines and current_ must be initialised before it.
Panel::Panel(const Panel& other)
    : hscroll(other.hscroll), lines(other.lines), session(other.session), level(other.level),
      title(other.title), below(other.below), top_(other.top_), current_(other.current_),
      count_(other.count_), current_line_(current_ < 0 ? nullptr : lines.nth(current_)) {}

Panel* Panel::make_empty() const {
    return new Panel(*this, EmptyCopy{});
}

SharedStr Panel::title_prefix() const {
    return SharedStr();
}

Panel* Panel::clone() const {
    return new Panel(*this);
}

void Panel::add_line(Line* line) {
    lines.append(line);
    ++count_;
    current_ = 0;
    current_line_ = lines.head();
}

// Walks from the nearest of head, current line and tail. With 100 lines and current 50, index 60
// takes 10 steps from the current line and index 95 takes 4 back from the tail. With no current
// line, from_current is count_, so the null pointer is not chosen.
Line* Panel::line_at(int index) const {
    const int from_last = count_ - 1 - index;
    const int from_current = current_ < 0 ? count_ : std::abs(index - current_);
    if (index <= from_current && index <= from_last) return walk(lines.head(), index);
    if (from_current <= from_last) return walk(current_line_, index - current_);
    return walk(lines.tail(), -from_last);
}

void Panel::move_to(int current, int top, int rows) {
    rows = at_least_one(rows);
    // Needs at least one line, as clamp is undefined when its upper bound is below its lower;
    // callers test count_ first.
    current = std::clamp(current, 0, count_ - 1);
    if (top > current) top = current;
    // With 10 rows, top 5 and current 25, top becomes 16 and the current line is the last one
    // visible.
    if (current >= top + rows) top = current - (rows - 1);
    // line_at still reads the old current_ and current_line_ as a pair, so current_ may change
    // only afterwards.
    current_line_ = line_at(current);
    current_ = current;
    top_ = std::max(top, 0);
}

Redraw Panel::redraw_after(int old_current, int old_top) const {
    if (top_ != old_top) return Redraw::all_lines;
    return current_ != old_current ? Redraw::current_lines : Redraw::none;
}

Redraw Panel::set_current(int index, int rows) {
    if (count_ == 0) return Redraw::none;
    const int old_current = current_;
    const int old_top = top_;
    move_to(index, top_, rows);
    return redraw_after(old_current, old_top);
}

void Panel::fix_top(int rows) {
    rows = at_least_one(rows);
    // Panels underneath are adjusted too, not just this one.
    for (Panel* p = this; p; p = p->below) {
        if (p->current_ >= p->top_ + rows) p->top_ = p->current_ - (rows - 1);
    }
}

Redraw Panel::line_up(int rows) {
    if (count_ == 0 || current_ == 0) return Redraw::none;
    return set_current(current_ - 1, rows);
}

Redraw Panel::line_down(int rows) {
    if (count_ == 0 || current_ == count_ - 1) return Redraw::none;
    return set_current(current_ + 1, rows);
}

Redraw Panel::page_up(int rows) {
    if (count_ == 0 || current_ == 0) return Redraw::none;
    rows = at_least_one(rows);
    const int old_current = current_;
    const int old_top = top_;
    // Both move by the same amount, so the current line keeps its screen row until one of them
    // reaches 0.
    move_to(std::max(current_ - rows, 0), std::max(top_ - rows, 0), rows);
    return redraw_after(old_current, old_top);
}

Redraw Panel::page_down(int rows) {
    if (count_ == 0 || current_ == count_ - 1) return Redraw::none;
    rows = at_least_one(rows);
    const int old_current = current_;
    const int old_top = top_;
    // With 35 lines, 10 rows, current 22 and top 20, current becomes 32 but top stops at 25, which
    // keeps the last page full. The outer max covers lists shorter than the screen.
    move_to(std::min(current_ + rows, count_ - 1),
            std::max(std::min(top_ + rows, count_ - rows), 0), rows);
    return redraw_after(old_current, old_top);
}

Redraw Panel::go_home() {
    if (count_ == 0) return Redraw::none;
    const int old_current = current_;
    const int old_top = top_;
    // One row is enough here, since current and top are both 0.
    move_to(0, 0, 1);
    return redraw_after(old_current, old_top);
}

Redraw Panel::go_end(int rows) {
    if (count_ == 0) return Redraw::none;
    rows = at_least_one(rows);
    const int old_current = current_;
    const int old_top = top_;
    move_to(count_ - 1, std::max(count_ - rows, 0), rows);
    return redraw_after(old_current, old_top);
}

Redraw Panel::jump_up(int rows) {
    if (count_ == 0) return Redraw::none;
    // The index may go below zero; move_to clamps it.
    return set_current(current_ - jump_lines, rows);
}

Redraw Panel::jump_down(int rows) {
    if (count_ == 0) return Redraw::none;
    return set_current(current_ + jump_lines, rows);
}

Redraw Panel::scroll_up(int rows) {
    if (count_ == 0 || top_ == 0) return Redraw::none;
    rows = at_least_one(rows);
    const int old_current = current_;
    const int old_top = top_;
    const int top = top_ - 1;
    // The current line moves only if it would drop off the bottom: with 10 rows, top 5 and current
    // 14, they become 4 and 13.
    move_to(std::min(current_, top + rows - 1), top, rows);
    return redraw_after(old_current, old_top);
}

Redraw Panel::scroll_down(int rows) {
    rows = at_least_one(rows);
    // Stops once the last line is visible: 35 lines in 10 rows scroll no further than top 25.
    if (count_ == 0 || top_ >= count_ - rows) return Redraw::none;
    const int old_current = current_;
    const int old_top = top_;
    const int top = top_ + 1;
    move_to(std::max(current_, top), top, rows);
    return redraw_after(old_current, old_top);
}

void print_line_text(std::ostream& out, const SharedStr& text) {
    char buf[print_line_max + 1];
    const char* s = text.c_str();
    // Measured first, so that the copy is one simple loop over known bytes.
    std::size_t n = strnlen(s, print_line_max);
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        // Works byte by byte, so a tab becomes one dot and a multibyte character several.
        buf[i] = c >= 32 && c <= 126 ? char(c) : '.';
    }
    buf[n++] = '\n';
    out.write(buf, std::streamsize(n));
}

void Panel::print_lines(std::ostream& out, bool flush_each) const {
    // The lines share their instances' layouts; each has its own budget.
    LayoutScope layouts;
    visit_lines(0, count_, [&](int, const Line& line) {
        // Once the stream has failed nothing more can reach it.
        if (!out) return;
        restart_layout_budget();
        print_line_text(out, line.text());
        if (flush_each) out.flush();
    });
}

void Panel::print_to(std::ostream& out) const {
    char header[print_header_length + 1];
    SharedStr name = title_prefix() + title;
    std::size_t n = 0;
    auto put = [&](const char* s, std::size_t len) {
        // Drops whatever exceeds the header width, so a long title is cut and gets no '=' padding.
        for (std::size_t i = 0; i < len && n < print_header_length; ++i) header[n++] = s[i];
    };
    put("=== ", 4);
    put(name.c_str(), name.length());
    put(" ", 1);
    while (n < print_header_length) header[n++] = '=';
    out << '\n';
    out.write(header, std::streamsize(n));
    out << "\n\n";
    print_lines(out);
}
