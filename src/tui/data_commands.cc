/*
 * Implements the commands that prompt for an expression, a name or a def and then evaluate, define
 * or open something. Each one asks its questions in turn and returns 0 as soon as one is aborted
 * or can't be resolved, so changes come only after every answer is in. Values go through the
 * expression evaluator and are displayed by show_as(); panels are built by the functions in
 * panel_makers() and handed to push_built_panel().
 */
#include "tui/data_commands.h"

#include "base/words.h"
#include "defs/model_tables.h"
#include "expr/evaluate.h"
#include "sym/dis_ext.h"
#include "tui/panel_makers.h"
#include "tui/prompts.h"
#include "tui/screen.h"
#include "tui/show_as.h"
#include "tui/slide_matchers.h"

#include <string>

namespace {

constexpr int answer_max = 100;

// prompt_text with "aborted" on Esc.
bool ask(const char* prompt, char (&answer)[answer_max + 1]) {
    // The array reference in the signature makes a buffer of the wrong size a compile error.
    if (prompt_text(prompt, answer, answer_max)) return true;
    show_status("aborted");
    return false;
}

bool evaluate_in(const char* text, const EvalContext& context, uint64_t& value) {
    return evaluate_text(text, true, value, context.dot, context.def, context.base);
}

// Replaces the constant `old` (may be null) by one named `name`.
void define_var(Var* old, const char* name, uint64_t value) {
    // The value has been computed by now, so an expression may use the very constant it replaces.
    if (old) remove_var(old);
    add_var(new Var(SharedStr(name), value));
}

// The def named by the first word of the answer and the count after it.
bool ask_def(Defn*& def, uint64_t& count) {
    char answer[answer_max + 1];
    if (!ask("def: ", answer)) return false;
    def = find_def(first_word(answer));
    if (!def) {
        show_status("unknown def");
        return false;
    }
    // Steps over the def's name to reach the count: "foo 3" leaves "3", and "foo" leaves nothing,
    // which keeps the count at 1.
    const char* rest = skip_space(answer);
    while (*rest && !is_space_char(*rest)) ++rest;
    rest = skip_space(rest);
    count = 1;
    return !*rest || evaluate_text(rest, true, count);
}

bool open_def(Defn* def, uint64_t address, uint64_t count) {
    PanelMakers& makers = panel_makers();
    Panel* panel = nullptr;
    // One instance opens by its members, any other count as a list of elements. When the maker
    // needed is not set, the panel stays null.
    if (count == 1) {
        if (makers.members) panel = makers.members(address, def);
    } else if (makers.elements) {
        panel = makers.elements(address, def, count);
    }
    return push_built_panel(panel);
}

} // namespace

int evaluate_command(const EvalContext& context) {
    char answer[answer_max + 1];
    if (!ask("evaluate: ", answer)) return 0;
    uint64_t value = 0;
    if (!evaluate_in(answer, context, value)) return 0;
    // Shown before the constant is replaced, but the constant is set whatever show_as() returns.
    // An expression such as _last + 1 uses the previous result, since evaluation comes first.
    const int shown = show_as("equals", value);
    define_var(find_var(last_value_name), last_value_name, value);
    return shown;
}

int set_variable_command(const EvalContext& context) {
    char name[answer_max + 1];
    if (!ask("variable: ", name)) return 0;
    Var* existing = find_var(name);
    char value_text[answer_max + 1];
    if (!ask("value (or blank to unset): ", value_text)) return 0;
    // A blank answer removes the constant. Unsetting a name that does not exist succeeds without a
    // message.
    if (!*skip_space(value_text)) {
        if (!existing) return 1;
        remove_var(existing);
        show_status("unset");
        return 1;
    }
    uint64_t value = 0;
    if (!evaluate_in(value_text, context, value)) return 0;
    // Unlike evaluate_command(), a failed show_as() leaves the constant as it was.
    if (!show_as(existing ? "changed to" : "set to", value)) return 0;
    define_var(existing, name, value);
    return 1;
}

int show_def_at_address(const uint64_t* dot) {
    Defn* def = nullptr;
    uint64_t count = 1;
    if (!ask_def(def, count)) return 0;
    char answer[answer_max + 1];
    if (!ask("address: ", answer)) return 0;
    uint64_t address = 0;
    if (!evaluate_text(answer, true, address, dot)) return 0;
    return open_def(def, address, count) ? 1 : 0;
}

int show_def_at(uint64_t address) {
    Defn* def = nullptr;
    uint64_t count = 1;
    if (!ask_def(def, count)) return 0;
    return open_def(def, address, count) ? 1 : 0;
}

int show_code_at_address(const uint64_t* dot) {
    // Checked before the prompt, so the user is not asked for an address that could not be used.
    if (!dis_ext()) {
        show_status("no disassembler installed");
        return 0;
    }
    char answer[answer_max + 1];
    if (!ask("address: ", answer)) return 0;
    uint64_t address = 0;
    if (!evaluate_text(answer, true, address, dot)) return 0;
    if (!panel_makers().code) return 0;
    return push_built_panel(panel_makers().code(address)) ? 1 : 0;
}

int give_slide_matcher(int n) {
    SearchPattern& pattern = slide_matcher(n);
    if (!pattern.give("pattern (or blank)")) return 0;
    // An accepted but blank answer switches the matcher off and still counts as completed; only a
    // refused prompt returns 0.
    if (!*pattern.text()) {
        pattern.unset();
        show_status("pattern not set");
    } else {
        show_status("pattern set");
    }
    return 1;
}
