#include "browse/slide_draw.h"

#include "browse/panel.h"
#include "tui/screen.h"

namespace {

constexpr int first_row_of_lines = 3;

} // namespace

void draw_slide_title(const Panel& panel) {
    move_to_row(0);
    put_line((panel.title_prefix() + panel.title).c_str());
}

void draw_slide_panel(const Panel& panel) {
    draw_slide_title(panel);
    move_to_row(1);
    put_line(panel.key_hints().c_str());
    const int rows = screen_lines() - first_row_of_lines;
    const int drawn = panel.visit_visible(rows, [&](int index, const Line& line) {
        move_to_row(first_row_of_lines + index - panel.top());
        put_line(line.text().c_str());
    });
    for (int r = drawn; r < rows; ++r) {
        move_to_row(first_row_of_lines + r);
        clear_to_eol();
    }
}
