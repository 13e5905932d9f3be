#pragma once
// The data commands that the data panels' keys run ($ ? @ C), given the
// panel's context. The commands themselves belong to zv_tui; these joins
// reach them through a table that the browser fills at start-up.

#include <cstdint>

struct Defn;

// What an expression typed at a data panel is evaluated in: the panel's
// address as the dot value, and on a members panel its def and base.
struct PanelContext {
    uint64_t dot = 0;
    const Defn* def = nullptr; // not owned
    uint64_t base = 0;
};

struct DataCommandJoins {
    int (*set_variable)(const PanelContext& context) = nullptr;
    int (*evaluate)(const PanelContext& context) = nullptr;
    int (*show_def_at_address)(uint64_t dot) = nullptr;
    int (*show_code_at_address)(uint64_t dot) = nullptr;
};

// The installed joins: set a member to install it.
DataCommandJoins& data_command_joins();

// Each gives the command's result, 0 when it is not installed.
int run_set_variable(const PanelContext& context);
int run_evaluate(const PanelContext& context);
int run_show_def_at_address(uint64_t dot);
int run_show_code_at_address(uint64_t dot);
