/*
 * Reads a text into symbols once, predefined directives first, and compiles them when reading gave
 * no message and was not cut short.
 */
#include "expr/field_text.h"

#include "defs/diagnostics.h"
#include "defs/lexer.h"

#include <string_view>

FieldText read_field_text(const SharedStr& text) {
    FieldText t;
    t.source = text;
    Diagnostics messages;
    Lexer lexer(std::string_view(text.c_str()), messages);
    lexer.directives().define_predefined();
    Sym s;
    for (lexer.next_symbol(s); s.kind != k_eof; lexer.next_symbol(s)) t.symbols.push_back(s);
    t.usable = messages.text().empty() && !messages.source_cut();
    // A partial symbol list is never kept.
    if (!t.usable)
        t.symbols.clear();
    else
        t.compiled = CompiledExpr::compile(t.symbols);
    return t;
}
