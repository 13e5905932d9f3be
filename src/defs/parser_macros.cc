// Macro calls: arguments collected, the body pushed back with the arguments
// in place of the parameters, followed by an end-of-expansion marker.

#include "base/depth_guard.h"
#include "defs/parser.h"

namespace {

void clear_arguments(Macro* m) {
    for (Parameter* p : m->params) p->tokens.clear();
}

} // namespace

// The marker's macro may expand again; the symbol after the marker is read.
// Both the marker and a call at the current symbol are handled by settle().
void Parser::end_of_expansion() {
    if (Macro* m = find_macro(sym_.name())) m->expanding = 0;
    lexer_.next_symbol(sym_);
}

// A call that cannot be expanded leaves "bad macro expansion" current; the
// macro is left ready for the next call.
/* call -> name args */
void Parser::expand_macro(Macro* m) {
    DepthGuard depth(macro_depth_, macro_nesting_max);
    if (!depth)
        report_error("macro expansion of " + std::string(m->name.c_str()) + " nested too deeply");
    if (!depth || !read_macro_arguments(m) || !charge_expansion(m)) {
        m->expanding = 0;
        clear_arguments(m);
        sym_ = Sym(k_bad_macro);
        return;
    }
    substitute(m);
    // The expansion's first symbol is current; settle() reads on from it.
}

/* args -> [ "(" arg { "," arg } ")" ], one arg for each parameter */
bool Parser::read_macro_arguments(Macro* m) {
    m->expanding = 1;
    advance();
    Parameter* p = m->params.head();
    if (at(k_lparen)) {
        do {
            advance();
            if (!p) {
                report_error(std::string(m->name.c_str()) + " has too many macro arguments");
                return false;
            }
            if (!read_macro_argument(p)) return false;
            p = static_cast<Parameter*>(p->next);
        } while (at(k_comma));
        if (!expect(k_rparen)) return false;
    }
    if (p) {
        report_error(std::string(m->name.c_str()) + " has too few macro arguments");
        return false;
    }
    return true;
}

/* arg -> { symbol }, up to a "," or ")" outside (), [] and [[ ]] */
bool Parser::read_macro_argument(Parameter* p) {
    int parens = 0, brackets = 0, searches = 0;
    while (!at(k_eof) &&
           !((at(k_comma) || at(k_rparen)) && parens == 0 && brackets == 0 && searches == 0)) {
        switch (kind()) {
        case k_lparen:
            ++parens;
            break;
        case k_rparen:
            --parens;
            break;
        case k_lbracket:
            ++brackets;
            break;
        case k_rbracket:
            --brackets;
            break;
        case k_lsearch:
            ++searches;
            break;
        case k_rsearch:
            --searches;
            break;
        case k_bad_macro:
            // A call in the argument failed (reported): the body may drop
            // the argument, so this call fails too.
            return false;
        default:
            break;
        }
        p->tokens.append(new Sym(sym_));
        advance();
    }
    return true;
}

namespace {

// The argument of a body symbol that names a parameter, or none.
Parameter* argument_of(const Macro* m, const Sym& s) {
    if (s.kind != k_ident) return nullptr;
    for (Parameter* q : m->params)
        if (q->name == s.text) return q;
    return nullptr;
}

} // namespace

// The symbols of the expansion against the budget of the parse.
bool Parser::charge_expansion(const Macro* m) {
    uint64_t size = 0;
    for (const Sym* s : m->body) {
        Parameter* arg = argument_of(m, *s);
        size += arg ? uint64_t(arg->tokens.count()) : 1;
    }
    expanded_symbols_ += size;
    if (expanded_symbols_ <= macro_symbol_budget) return true;
    // Once: every expansion in progress fails from here on.
    if (!budget_reported_) report_error("too many symbols from macro expansions");
    budget_reported_ = true;
    return false;
}

// The body, the arguments in place of the parameters, then the end marker,
// go before the symbol after the call.
void Parser::substitute(Macro* m) {
    push_back(Sym(k_macro_end, m->name.c_str()));
    for (ListElement* e = m->body.last; e; e = e->prev) {
        const Sym& s = *static_cast<Sym*>(e);
        Parameter* arg = argument_of(m, s);
        if (!arg) {
            push_back(s);
            continue;
        }
        for (ListElement* t = arg->tokens.last; t; t = t->prev) push_back(*static_cast<Sym*>(t));
    }
    clear_arguments(m);
}
