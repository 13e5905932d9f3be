// The session keys that change how data is shown: the Settings toggles, the
// index base, the colour scheme and the three limits asked for.

#include "browse/columns.h"
#include "browse/session_keys.h"
#include "expr/evaluate.h"
#include "tui/colour_schemes.h"
#include "tui/prompts.h"
#include "tui/screen.h"

namespace {

constexpr int limit_answer_max = 200;

// The answer evaluated with `dot` as `.`; false on Esc ("aborted") or when
// it does not evaluate (the evaluator has said why).
bool ask_value(const char* prompt, uint64_t dot, uint64_t& value) {
    char answer[limit_answer_max + 1];
    if (!prompt_text(prompt, answer, limit_answer_max)) {
        show_status("aborted");
        return false;
    }
    return evaluate_text(answer, true, value, &dot);
}

} // namespace

int toggle_setting(const SessionKey& row) {
    bool& flag = settings().*row.flag;
    flag = !flag;
    show_status(flag ? row.message : row.other);
    return 1;
}

int set_index_base(const SessionKey& row) {
    settings().index_base = row.value;
    show_status(row.message);
    return 1;
}

int set_colour_scheme(const SessionKey& row) {
    settings().colour_scheme = int(row.value);
    set_attribute(bar_colour());
    show_status(row.message);
    return 1;
}

int ask_step_delta(const SessionKey&) {
    uint64_t value;
    if (ask_value("delta: ", settings().step_delta, value)) settings().step_delta = value;
    return 1;
}

int ask_max_depth(const SessionKey& row) {
    uint64_t value;
    if (!ask_value("max depth: ", settings().max_depth, value)) return 1;
    if (value == 0)
        show_status(row.message);
    else if (value > 64)
        show_status(row.other);
    else
        settings().max_depth = uint32_t(value);
    return 1;
}

int ask_max_lines(const SessionKey& row) {
    uint64_t value;
    if (!ask_value("max lines: ", settings().max_lines, value)) return 1;
    if (value <= 255) {
        show_status(row.message);
    } else if (value > 65536) {
        show_status(row.other);
    } else {
        settings().max_lines = uint32_t(value);
        update_index_formats();
    }
    return 1;
}
