// The keys of every data panel: stepping, moving to an address, the data
// commands with the panel's address as the dot value, and sliding.

#include <cstdio>

#include "base/number_text.h"
#include "base/settings.h"
#include "browse/panel_data.h"
#include "browse/panel_data_commands.h"
#include "browse/slide.h"
#include "expr/evaluate.h"
#include "tui/prompts.h"
#include "tui/screen.h"

namespace {

constexpr int answer_max = 200;

// One key: what it does, and the message it leaves (null when the command
// it runs has messages of its own). Every key of the table is consumed.
struct DataKey {
    int key;
    void (*act)(PanelData& panel, const char* message);
    const char* message;
};

void step_by(PanelData& p, int64_t delta, const char* message) {
    p.step(delta);
    show_status(message);
}

// The message ends with step_delta in 16 hex digits.
void step_by_delta(PanelData& p, bool forwards, const char* message) {
    const uint64_t delta = settings().step_delta;
    p.step(forwards ? int64_t(delta) : int64_t(0 - delta));
    char amount[24];
    *format_hex(amount, delta, 64) = '\0';
    char shown[64];
    std::snprintf(shown, sizeof shown, "%s%s", message, amount);
    show_status(shown);
}

// Asks for an expression and evaluates it; false when abandoned, with
// `aborted` shown, or when it does not evaluate (the evaluator says why).
bool ask_value(const char* prompt, const uint64_t* dot, uint64_t& value, const char* aborted) {
    char text[answer_max + 1];
    move_to_row(2);
    if (!prompt_text(prompt, text, answer_max)) {
        show_status(aborted);
        return false;
    }
    return evaluate_text(text, true, value, dot);
}

void step_asking(PanelData& p, const char* aborted) {
    uint64_t delta = 0;
    if (ask_value("delta: ", nullptr, delta, aborted)) p.step(int64_t(delta));
}

void move_asking(PanelData& p, const char* aborted) {
    const uint64_t dot = p.address;
    uint64_t target = 0;
    if (ask_value("address: ", &dot, target, aborted)) p.step(int64_t(target - dot));
}

void slide(PanelData& p, SlideDirection direction) {
    if (set_up_slide(p, direction)) (void)run_slide(p, direction);
}

void repeat_slide(PanelData& p, SlideDirection direction, const char* none) {
    if (!slide_state().set_up) {
        show_status(none);
        return;
    }
    // The matchers may have been unset since: a slide for nothing would
    // run to its limit.
    if (!any_slide_matcher_set()) {
        show_status("no matching expressions set");
        return;
    }
    (void)run_slide(p, direction);
}

constexpr SlideDirection backward = SlideDirection::backward;
constexpr SlideDirection forward = SlideDirection::forward;
using P = PanelData&;
using M = const char*;

constexpr DataKey data_keys[] = {
    {'(', [](P p, M m) { step_by(p, -1, m); }, "stepped backwards by 1"},
    {')', [](P p, M m) { step_by(p, 1, m); }, "stepped forwards by 1"},
    {'<', [](P p, M m) { step_by_delta(p, false, m); }, "stepped backwards by "},
    {'>', [](P p, M m) { step_by_delta(p, true, m); }, "stepped forwards by "},
    {',', step_asking, "aborted"},
    {'.', move_asking, "aborted"},
    {'$', [](P p, M) { (void)run_set_variable({p.address}); }, nullptr},
    {'?', [](P p, M) { (void)run_evaluate({p.address}); }, nullptr},
    {'@', [](P p, M) { (void)run_show_def_at_address(p.address); }, nullptr},
    {'C', [](P p, M) { (void)run_show_code_at_address(p.address); }, nullptr},
    {'[', [](P p, M) { slide(p, backward); }, nullptr},
    {']', [](P p, M) { slide(p, forward); }, nullptr},
    {'{', [](P p, M m) { repeat_slide(p, backward, m); }, "no previous power address slide"},
    {'}', [](P p, M m) { repeat_slide(p, forward, m); }, "no previous power address slide"},
};

} // namespace

int32_t PanelData::handle_key(int key) {
    if (Panel::handle_key(key)) return 1;
    for (const DataKey& k : data_keys) {
        if (k.key != key) continue;
        k.act(*this, k.message);
        return 1;
    }
    return 0;
}
