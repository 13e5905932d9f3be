#pragma once
// The data commands that the data panels' keys run ($ ? @ C), given the
// panel's context. The keys reach the commands of zv_tui through a table,
// so that tests can watch what a key asks for.

#include <cstdint>

struct Defn;

// What an expression typed at a data panel is evaluated in: the panel's
// address as the dot value, and on a members panel its def and base.
struct PanelContext {
    uint64_t dot = 0;
    const Defn* def = nullptr; // not owned
    uint64_t base = 0;
};

// The commands themselves, in the panel's context.
int data_set_variable(const PanelContext& context);
int data_evaluate(const PanelContext& context);
int data_show_def_at_address(uint64_t dot);
int data_show_code_at_address(uint64_t dot);

struct DataCommandJoins {
    int (*set_variable)(const PanelContext& context) = data_set_variable;
    int (*evaluate)(const PanelContext& context) = data_evaluate;
    int (*show_def_at_address)(uint64_t dot) = data_show_def_at_address;
    int (*show_code_at_address)(uint64_t dot) = data_show_code_at_address;
};

// The joins in use: the commands unless a test put others in.
DataCommandJoins& data_command_joins();

// Each gives the command's result, 0 when it is not installed.
int run_set_variable(const PanelContext& context);
int run_evaluate(const PanelContext& context);
int run_show_def_at_address(uint64_t dot);
int run_show_code_at_address(uint64_t dot);
