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

class Panel {
  public:
    int hscroll = 0;
    ListOf<Line> lines; // owned, in display order
    int top = 0;
    int current = -1; // -1 when there are no lines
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
    // The text of row 1: this base gives the current line's hints.
    virtual SharedStr key_hints() const;
    // 1 when the key was consumed. This base offers the key to the current
    // line.
    virtual int32_t handle_key(int key);

    // Appends the line, which the panel now owns, and makes line 0 current.
    void add_line(Line* line);
    Line* current_line() const { return current < 0 ? nullptr : lines.nth(current); }

    // A blank line, the header, a blank line, then the lines.
    void print_to(std::ostream& out) const;
    // Each line's text cut to print_line_max characters, unprintable bytes
    // as ".", and a newline; with `flush_each`, the stream is flushed after
    // every line.
    void print_lines(std::ostream& out, bool flush_each = false) const;

  protected:
    Panel(const Panel& other) = default;
    // What make_empty keeps of a panel: nothing of this base.
    struct EmptyCopy {};
    Panel(const Panel&, EmptyCopy) {}
};

// Appends one printed line (cut, unprintable bytes replaced, newline).
void print_line_text(std::ostream& out, const SharedStr& text);
