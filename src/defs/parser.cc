#include "defs/parser.h"

#include <ostream>

#include "defs/attribute_keywords.h"
#include "defs/messages.h"

Parser::Parser(std::istream& input, std::ostream& messages, const char* name)
    : diagnostics_(&messages), lexer_(input, diagnostics_, name ? name : "") {
    for (auto& a : alignments) a = 1;
    lexer_.directives().define_predefined();
}

Parser::Parser(std::string_view text) : lexer_(text, diagnostics_) {
    for (auto& a : alignments) a = 1;
    lexer_.directives().define_predefined();
}

Parser::~Parser() {
    // An expansion abandoned by a failed parse would leave its macro
    // disabled for every later expression: release the pending markers.
    auto release = [](const Sym& s) {
        if (s.kind != k_macro_end) return;
        if (Macro* m = find_macro(s.name())) m->expanding = 0;
    };
    release(sym_);
    for (const Sym* s : lexer_.pushed_back()) release(*s);
}

// A loop, not a recursion: expansions that begin with a call, or are
// empty, follow one another without nesting.
void Parser::settle() {
    for (;;) {
        if (sym_.kind == k_macro_end) {
            end_of_expansion();
            continue;
        }
        if (sym_.kind != k_ident) return;
        Macro* m = find_macro(sym_.name());
        if (!m || m->expanding) return;
        expand_macro(m);
    }
}

void Parser::push_back(const Sym& sym) {
    lexer_.unread_symbol(sym_);
    sym_ = sym;
}

void Parser::report(const char* prefix, std::string_view text) {
    lexer_.report(prefix, text);
}

void Parser::report_error(std::string_view text) {
    report(msg_error, text);
}

void Parser::report_warning(std::string_view text) {
    report(msg_warning, text);
}

void Parser::report_expected(std::string_view what) {
    std::string text = msg_expected;
    text.append(what);
    text.append(msg_found);
    text.append(text_form(sym_));
    report_error(text);
}

void Parser::report_expected_kind(uint32_t k) {
    report_expected(kind_name(k));
}

/* attribute_statement -> ASC | EBC | BIN | ... | ZTERM | NOZTERM (a statement or a member) */
bool Parser::accept_attribute_statement() {
    const AttributeKeyword* a = find_attribute_statement(kind());
    if (!a) return false;
    default_flags() = a->applied_to(default_flags());
    advance();
    return true;
}
