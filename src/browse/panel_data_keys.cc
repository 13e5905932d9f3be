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

void show_stepped(bool forwards, const char* amount) {
    char message[64];
    std::snprintf(message, sizeof message, "stepped %s by %s", forwards ? "forwards" : "backwards",
                  amount);
    show_status(message);
}

int32_t step_one(PanelData& p, bool forwards) {
    p.step(forwards ? 1 : -1);
    show_stepped(forwards, "1");
    return 1;
}

int32_t step_delta(PanelData& p, bool forwards) {
    const uint64_t delta = settings().step_delta;
    p.step(forwards ? int64_t(delta) : int64_t(0 - delta));
    char amount[24];
    *format_hex(amount, delta, 64) = '\0';
    show_stepped(forwards, amount);
    return 1;
}

// Asks for an expression and evaluates it; false when abandoned ("aborted")
// or when it does not evaluate (the evaluator shows why).
bool ask_value(const char* prompt, const uint64_t* dot, uint64_t& value) {
    char text[answer_max + 1];
    move_to_row(2);
    if (!prompt_text(prompt, text, answer_max)) {
        show_status("aborted");
        return false;
    }
    return evaluate_text(text, true, value, dot);
}

int32_t step_asking(PanelData& p) {
    uint64_t delta = 0;
    if (ask_value("delta: ", nullptr, delta)) p.step(int64_t(delta));
    return 1;
}

int32_t move_asking(PanelData& p) {
    const uint64_t dot = p.address;
    uint64_t target = 0;
    if (ask_value("address: ", &dot, target)) p.step(int64_t(target - dot));
    return 1;
}

int32_t slide(PanelData& p, SlideDirection direction) {
    if (set_up_slide(p, direction)) (void)run_slide(p, direction);
    return 1;
}

int32_t repeat_slide(PanelData& p, SlideDirection direction) {
    if (!slide_state().set_up) {
        show_status("no previous power address slide");
        return 1;
    }
    // The matchers may have been unset since: a slide for nothing would
    // run to its limit.
    if (!any_slide_matcher_set()) {
        show_status("no matching expressions set");
        return 1;
    }
    (void)run_slide(p, direction);
    return 1;
}

struct DataKey {
    int key;
    int32_t (*act)(PanelData& panel);
};

constexpr SlideDirection backward = SlideDirection::backward;
constexpr SlideDirection forward = SlideDirection::forward;

// The data commands' own messages are the only ones these keys leave.
constexpr DataKey data_keys[] = {
    {'(', [](PanelData& p) { return step_one(p, false); }},
    {')', [](PanelData& p) { return step_one(p, true); }},
    {'<', [](PanelData& p) { return step_delta(p, false); }},
    {'>', [](PanelData& p) { return step_delta(p, true); }},
    {',', step_asking},
    {'.', move_asking},
    {'$', [](PanelData& p) { return (void)run_set_variable({p.address}), int32_t(1); }},
    {'?', [](PanelData& p) { return (void)run_evaluate({p.address}), int32_t(1); }},
    {'@', [](PanelData& p) { return (void)run_show_def_at_address(p.address), int32_t(1); }},
    {'C', [](PanelData& p) { return (void)run_show_code_at_address(p.address), int32_t(1); }},
    {'[', [](PanelData& p) { return slide(p, backward); }},
    {']', [](PanelData& p) { return slide(p, forward); }},
    {'{', [](PanelData& p) { return repeat_slide(p, backward); }},
    {'}', [](PanelData& p) { return repeat_slide(p, forward); }},
};

} // namespace

int32_t PanelData::handle_key(int key) {
    if (Panel::handle_key(key)) return 1;
    for (const DataKey& k : data_keys) {
        if (k.key == key) return k.act(*this);
    }
    return 0;
}
