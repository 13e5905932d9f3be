/*
 * Paints a panel: the title bar on row 0, the hints on row 1, and the lines from first_line_row
 * down. Drawing the whole view and drawing a single line share one row painter, and both find a
 * line's row by subtracting top_ from its index. After a move, redraw does as little as the move
 * calls for, using the index that was current before it.
 */
#include <cstdio>

#include "browse/panel.h"
#include "expr/instance_layout.h"
#include "tui/colour_schemes.h"
#include "tui/screen.h"

namespace {

// Rows and tag marks change the attribute; a message shown after drawing
// keeps the one it had.
class AttributeKept {
  public:
    AttributeKept() : word_(current_attribute()) {}
    ~AttributeKept() { set_attribute(word_); }
    AttributeKept(const AttributeKept&) = delete;
    AttributeKept& operator=(const AttributeKept&) = delete;

  private:
    int word_;
};

int line_rows() {
    return screen_lines() - first_line_row;
}

constexpr char tag_mark[] = " T ";
constexpr int tag_mark_width = 3;

} // namespace

void Panel::draw_title() const {
    set_attribute(bar_colour());
    move_to_row(0);
    put_line((title_prefix() + title).c_str());
    char position[64];
    int n = current_ < 0 ? std::snprintf(position, sizeof position, " -/%u %u %3u",
                                         unsigned(count_), unsigned(session), unsigned(level + 1))
                         : std::snprintf(position, sizeof position, "%d/%u %u %3u", current_,
                                         unsigned(count_), unsigned(session), unsigned(level + 1));
    const int columns = screen_columns();
    const char* shown = position;
    if (n > columns) {
        // On a screen narrower than the text the front is cut off, so the level at the end stays
        // visible.
        shown += n - columns;
        n = columns;
    }
    ::move_to(columns - n, 0);
    put_text(shown, std::size_t(n));
}

void Panel::draw_hints() const {
    set_attribute(bar_colour());
    move_to_row(1);
    put_line(key_hints().c_str());
}

void Panel::draw_row(int row, const Line* line, bool is_current) const {
    set_attribute(is_current ? cursor_colour() : normal_colour());
    move_to_row(row);
    if (!line) {
        clear_to_eol();
        return;
    }
    SharedStr text = line->text();
    // Without this test a text shorter than hscroll would be read past its end.
    if (text.length() > std::size_t(hscroll)) {
        put_line(text.c_str() + hscroll);
    } else {
        clear_to_eol();
    }
    // The mark goes on last, over whatever text reached the three rightmost columns.
    if (line->tagged) {
        ::move_to(screen_columns() - tag_mark_width, row);
        set_attribute(tag_colour());
        put_text(tag_mark);
    }
}

void Panel::draw_lines() const {
    AttributeKept kept;
    // The lines of one screen share the layouts of their instances.
    LayoutScope layouts;
    const int rows = line_rows();
    const int drawn = visit_visible(rows, [&](int index, const Line& line) {
        draw_row(first_line_row + index - top_, &line, index == current_);
    });
    // Rows below the last line are cleared, or lines of an earlier view would stay there.
    for (int r = drawn; r < rows; ++r) draw_row(first_line_row + r, nullptr, false);
}

void Panel::draw_line(int index) const {
    // An index outside the view has no row of its own and would land on the bars or below the
    // screen.
    if (index < top_ || index >= top_ + line_rows()) return;
    AttributeKept kept;
    const Line* shown = nullptr;
    visit_lines(index, 1, [&](int, const Line& line) { shown = &line; });
    draw_row(first_line_row + index - top_, shown, index == current_);
}

void Panel::redraw(Redraw what, int old_current) const {
    switch (what) {
    case Redraw::none:
        break;
    case Redraw::current_lines:
        // current_ has already moved, so this paints the old line in its normal colour.
        draw_line(old_current);
        draw_line(current_);
        break;
    case Redraw::all_lines:
        draw_lines();
        break;
    }
}
