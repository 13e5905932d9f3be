// Alt+G: a line number typed as an expression.

#include "browse/panel.h"
#include "browse/panel_commands.h"
#include "browse/panel_state.h"
#include "expr/evaluate.h"
#include "tui/prompts.h"
#include "tui/screen.h"

namespace {
constexpr int goto_text_max = 50;
// An empty answer: beyond any panel, so the last line.
constexpr uint64_t goto_default = 0x10000;
} // namespace

int32_t goto_line(Panel& p) {
    PanelState& state = panel_state();
    state.lines_drawn = true;
    if (!p.current_line()) return 1;
    char text[goto_text_max + 1];
    if (!prompt_text("goto line: ", text, goto_text_max)) {
        show_status("aborted");
        return 1;
    }
    uint64_t index = goto_default;
    if (text[0] && !evaluate_text(text, true, index)) return 1;
    if (index >= uint64_t(p.line_count())) index = uint64_t(p.line_count() - 1);
    const int old_current = p.current();
    p.redraw(p.set_current(int(index), panel_rows()), old_current);
    return 1;
}
