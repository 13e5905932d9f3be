#pragma once
// The stages of start-up that belong to other subsystems, called in the
// order the command line and the start-up sequence give.

#include "main/startup_state.h"

#include <cstdint>
#include <string>

// An option's expression: numbers, earlier -S constants, loaded symbols.
[[nodiscard]] bool evaluate_option(const char* text, uint64_t& out);
// -S name=value.
void define_constant(const std::string& name, uint64_t value);
// -y: a symbol table file in a format, with a bias.
[[nodiscard]] bool load_symbol_table(const std::string& format, const std::string& file,
                                     uint64_t bias);
// The stages after the options, steps 5 to 11; returns the exit status.
int run_after_options(StartupState& state, const char* argv0);
