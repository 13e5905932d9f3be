/*
 * Connects the data panels' keys to the expression and lookup commands: a key's runner reads its
 * slot in one shared table and calls the function there, by default one that packs the panel's
 * context for the command.
 */
#include "browse/panel_data_commands.h"

#include "tui/data_commands.h"

int data_set_variable(const PanelContext& c) {
    return set_variable_command(EvalContext{&c.dot, c.def, c.base});
}

int data_evaluate(const PanelContext& c) {
    return evaluate_command(EvalContext{&c.dot, c.def, c.base});
}

int data_show_def_at_address(uint64_t dot) {
    return show_def_at_address(&dot);
}

int data_show_code_at_address(uint64_t dot) {
    return show_code_at_address(&dot);
}

DataCommandJoins& data_command_joins() {
    // Built on the first call and kept, so a slot replaced through the returned reference stays
    // replaced.
    static DataCommandJoins joins;
    return joins;
}

int run_set_variable(const PanelContext& context) {
    auto* run = data_command_joins().set_variable;
    return run ? run(context) : 0;
}

int run_evaluate(const PanelContext& context) {
    auto* run = data_command_joins().evaluate;
    return run ? run(context) : 0;
}

int run_show_def_at_address(uint64_t dot) {
    auto* run = data_command_joins().show_def_at_address;
    return run ? run(dot) : 0;
}

int run_show_code_at_address(uint64_t dot) {
    auto* run = data_command_joins().show_code_at_address;
    return run ? run(dot) : 0;
}
