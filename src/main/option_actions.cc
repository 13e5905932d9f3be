// What the options do as they are met: evaluate, define, load.

#include "defs/model_tables.h"
#include "defs/model_var.h"
#include "expr/evaluate.h"
#include "main/startup_stages.h"
#include "sym/sym_table.h"

bool evaluate_option(const char* text, uint64_t& out) {
    return evaluate_text(text, false, out);
}

void define_constant(const std::string& name, uint64_t value) {
    add_var(new Var(SharedStr(name.c_str()), value));
}

bool load_symbol_table(const std::string& format, const std::string& file, uint64_t bias) {
    return sym_table().load_symbols(file.c_str(), format.c_str(), bias);
}
