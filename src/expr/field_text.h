#pragma once
// A field's expr or validity text as read once: its symbols, and its tree
// when it is of the plain kind. Reading depends on the text alone; macros
// are still expanded, and names resolved, at every evaluation.

#include "base/shared_str.h"
#include "defs/sym.h"
#include "expr/compiled_expr.h"

#include <vector>

struct FieldText {
    SharedStr source; // held, so that its address identifies the text
    // False when reading gave a message: the text is then parsed afresh
    // each time, as evaluate_text parses it.
    bool usable = false;
    std::vector<Sym> symbols; // up to the end of input, not including it
    CompiledExpr compiled;    // empty: evaluated by parsing the symbols
};

// The text read as the parser of an expression text reads it.
FieldText read_field_text(const SharedStr& text);
