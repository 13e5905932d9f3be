#pragma once
// A field's expr or validity text as read once: its symbols, and its tree
// when it is of the plain kind.

#include "defs/lexer.h"
#include "expr/compiled_expr.h"

struct FieldText {
    LexedText lexed;
    CompiledExpr compiled; // empty: parsed from the symbols each time
};
