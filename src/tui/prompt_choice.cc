/*
 * Runs a one-line menu beside a prompt. The options are laid out once in columns of their own, and
 * a scroll offset maps those onto the screen, so a list wider than the screen can slide. Each key
 * moves the selection, then either two labels are redrawn or, after a scroll, the whole area. The
 * yes/no prompt is a two-option use of the same loop.
 */
#include "tui/colour_schemes.h"
#include "tui/key_codes.h"
#include "tui/prompts.h"
#include "tui/screen.h"

#include <cstring>
#include <string>

namespace {
// The option area of one choice prompt, scrolled sideways.
struct ChoiceArea {
    int start; // screen column
    int width;
    int row;
    int scroll = 0;

    void draw(const ChoiceOption& option, bool selected) const {
        int pos = option.column - scroll;
        if (pos + option.width <= 0 || pos >= width) return;
        // Clips the label at both sides of the area. With column 10, width 5 and scroll 12, pos is
        // -2, so from is 2 and the last three characters are drawn at the area's start.
        int from = pos < 0 ? -pos : 0;
        int to = pos + option.width > width ? width - pos : option.width;
        std::string label = *option.label ? option.label : " ";
        set_attribute(selected ? choice_colour() : bar_colour());
        move_to(start + pos + from, row);
        put_text(label.c_str() + from, std::size_t(to - from));
    }

    void draw_all(const ChoiceOption* options, int count, int selected) const {
        for (int i = 0; i < count; ++i) draw(options[i], i == selected);
    }

    // The scroll that shows option `selected`.
    int scroll_for(const ChoiceOption& option) const {
        int s = scroll;
        int end = option.column + option.width;
        if (end > s + width) s = end - width;
        // Tested last so that it wins for an option wider than the area: its beginning is shown
        // rather than its end.
        if (option.column < s) s = option.column;
        return s;
    }
};

// The search starts after the selection and wraps, so repeating a letter cycles through its
// options; the last step returns to the selected one. The match is exact, including case. The
// count must be above zero for the loop to find anything.
int next_with_letter(const ChoiceOption* options, int count, int selected, int letter) {
    for (int step = 1; step <= count; ++step) {
        int i = (selected + step) % count;
        if (options[i].label[0] == letter) return i;
    }
    return selected;
}
} // namespace

int prompt_choice(const char* prompt, ChoiceOption* options, int count, int start, int& chosen) {
    put_text(prompt);
    const int prompt_length = int(std::strlen(prompt));
    ChoiceArea area{prompt_length, screen_columns() - prompt_length, screen_row()};
    int column = 0;
    for (int i = 0; i < count; ++i) {
        options[i].column = column;
        // An empty label shows as one space and takes its column.
        options[i].width = *options[i].label ? int(std::strlen(options[i].label)) : 1;
        // One blank column separates options: "yes" takes columns 0 to 2 and "no" starts at 4.
        column += options[i].width + 1;
    }
    // With no options this can be -1, so every use as an index sits behind a check of count.
    int selected = start < 0 ? 0 : start >= count ? count - 1 : start;
    if (count > 0) {
        int end = options[selected].column + options[selected].width;
        area.scroll = end > area.width ? end - area.width : 0;
        area.draw_all(options, count, selected);
    }
    int key;
    while ((key = get_key()) != key_enter && key != key_esc) {
        if (count == 0) continue;
        // The old selection loses its highlight while the old scroll still holds, since its place
        // is computed from that.
        area.draw(options[selected], false);
        if (key == key_tab || key == key_right) {
            if (selected < count - 1) ++selected;
        } else if (key == key_left) {
            if (selected > 0) --selected;
        } else if (key == key_up) {
            selected = 0;
        } else if (key == key_down) {
            selected = count - 1;
        } else if (key >= 32 && key <= 126) {
            selected = next_with_letter(options, count, selected, key);
        }
        int scroll = area.scroll_for(options[selected]);
        if (scroll == area.scroll) {
            area.draw(options[selected], true);
        } else {
            area.scroll = scroll;
            // After a scroll every label has moved, so the area is cleared first; drawing alone
            // would leave old text in the gaps.
            set_attribute(bar_colour());
            move_to(area.start, area.row);
            clear_to_eol();
            area.draw_all(options, count, selected);
        }
    }
    set_attribute(bar_colour());
    move_to_row(2);
    clear_to_eol();
    refresh_screen();
    if (key == key_esc || count == 0) return 0;
    // Set only on Enter with options present; otherwise the caller's value is untouched.
    chosen = selected;
    return 1;
}

int prompt_yes_no(const char* prompt, int& answer) {
    ChoiceOption options[] = {{"yes", 1}, {"no", 0}};
    int chosen = 0;
    // Esc leaves the answer as it was.
    if (!prompt_choice(prompt, options, 2, 0, chosen)) return 0;
    answer = options[chosen].value;
    return 1;
}
