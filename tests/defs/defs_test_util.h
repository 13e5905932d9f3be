#pragma once
// Helpers of the definition-language tests: a parse of an initialisation
// text from an in-memory stream, from empty tables, with its diagnostics.

#include <sstream>
#include <string>

#include "defs/lexer.h"
#include "defs/parser.h"

struct ParseResult {
    bool ok;
    std::string messages;
};

// Parses `text` as the initialisation file `name` (unnamed when null).
inline ParseResult parse_init(const std::string& text, const char* name = "t.ini") {
    reset_def_tables();
    std::istringstream in(text);
    std::ostringstream messages;
    bool ok;
    {
        Parser p(in, messages, name);
        ok = p.parse_file();
    }
    return {ok, messages.str()};
}

// The symbols of a text: identifiers as id:NAME, integers as int:VALUE,
// everything else in its message form; separated by spaces.
inline std::string describe(const Sym& s) {
    if (s.kind == k_ident) return "id:" + std::string(s.name());
    if (s.kind == k_integer) return "int:" + text_form(s);
    return text_form(s);
}

inline std::string scan_all(const std::string& text, std::string* messages = nullptr) {
    Diagnostics diagnostics;
    Lexer lexer(text, diagnostics);
    lexer.directives().define_predefined();
    std::string out;
    Sym s;
    for (int guard = 0; guard < 10000; ++guard) {
        lexer.next_symbol(s);
        if (s.kind == k_eof) break;
        if (!out.empty()) out += ' ';
        out += describe(s);
    }
    if (messages) *messages = diagnostics.text();
    return out;
}
