/*
 * Reduced start-up stages: option expressions are read as plain numbers, constants are dropped, no
 * symbol table loads, and the run ends once the initialisation file has proved to open.
 */
#include "base/fatal.h"
#include "base/number_text.h"
#include "main/startup_stages.h"

#include <cstdio>
#include <fstream>

// Until the evaluator is linked in, option expressions are plain numbers.
bool evaluate_option(const char* text, uint64_t& out) {
    if (!*text) return false;
    const char* p = text;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
    for (; *p; ++p)
        if (hex_digit_value(*p) < 0) return false;
    out = read_number(text);
    return true;
}

void define_constant(const std::string&, uint64_t) {}

bool load_symbol_table(const std::string&, const std::string&, uint64_t) {
    return false;
}

int run_after_options(StartupState& state, const char*) {
    // The first memory argument ends the process, so the initialisation file is tried only without
    // any.
    for (const std::string& arg : state.memory_arguments)
        fatal_exit("%s: %s", "can't open file", arg.c_str());
    std::ifstream ini(state.inifile);
    if (!ini) fatal_exit("can't open %s", state.inifile.c_str());
    return 0;
}
