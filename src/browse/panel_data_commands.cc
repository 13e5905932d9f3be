#include "browse/panel_data_commands.h"

DataCommandJoins& data_command_joins() {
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
