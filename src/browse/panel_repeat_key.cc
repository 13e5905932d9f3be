// Ctrl-L: one keypress given to line after line.

#include "base/settings.h"
#include "browse/panel.h"
#include "browse/panel_commands.h"
#include "browse/panel_state.h"
#include "expr/evaluate.h"
#include "tui/key_codes.h"
#include "tui/prompts.h"
#include "tui/screen.h"

namespace {
constexpr int count_text_max = 50;
} // namespace

int32_t repeat_keypress(Panel& p) {
    if (!p.current_line()) {
        panel_state().lines_drawn = true;
        return 1;
    }
    char text[count_text_max + 1];
    if (!prompt_text("count: ", text, count_text_max)) {
        show_status("aborted");
        return 1;
    }
    // 0, like an empty answer, sets no limit.
    uint64_t count = 0;
    // An expression that does not evaluate ends the command before any key is read.
    if (text[0] && !evaluate_text(text, true, count)) return 1;
    const bool limited = count != 0;

    show_status("keypress ... ");
    const int key = get_key();
    show_status("");
    if (key == key_esc) {
        show_status("aborted");
        return 1;
    }
    const int rows = panel_rows();
    for (;;) {
        if (limited && count == 0) {
            show_status("done lines");
            break;
        }
        // The key goes to the line alone, not to the panel's tables. With keep_going set, a line
        // that does not know it is passed over.
        if (!p.current_line()->handle_key(key) && !settings().keep_going) {
            show_status("not understood");
            break;
        }
        // Tested before moving on, so the last line ends the run even when part of the count is
        // left.
        if (p.current() == p.line_count() - 1) {
            show_status("stopped at last line");
            break;
        }
        (void)p.set_current(p.current() + 1, rows);
        if (limited) --count;
    }
    return 1;
}
