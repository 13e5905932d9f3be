// Macro calls: arguments collected, the body pushed back with the arguments
// in place of the parameters, followed by an end-of-expansion marker.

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
void Parser::fail_expansion(Macro* m) {
    m->expanding = 0;
    clear_arguments(m);
    sym_ = Sym(k_bad_macro);
}

/* call -> name [ "(" arg { "," arg } ")" ] */
void Parser::expand_macro(Macro* m) {
    if (macro_depth_ >= macro_nesting_max) {
        report_error("macro expansion of " + std::string(m->name.c_str()) + " nested too deeply");
        sym_ = Sym(k_bad_macro);
        return;
    }
    ++macro_depth_;
    m->expanding = 1;
    advance();
    Parameter* p = m->params.head();
    if (at(k_lparen)) {
        for (;;) {
            advance();
            if (!p) {
                report_error(std::string(m->name.c_str()) + " has too many macro arguments");
                fail_expansion(m);
                --macro_depth_;
                return;
            }
            int parens = 0, brackets = 0, searches = 0;
            while (!at(k_eof) && !((at(k_comma) || at(k_rparen)) && parens == 0 && brackets == 0 &&
                                   searches == 0)) {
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
                    // A call in the argument failed (reported): the body may
                    // drop the argument, so this call fails too.
                    fail_expansion(m);
                    --macro_depth_;
                    return;
                default:
                    break;
                }
                p->tokens.append(new Sym(sym_));
                advance();
            }
            p = static_cast<Parameter*>(p->next);
            if (at(k_comma)) continue;
            if (!expect(k_rparen)) {
                fail_expansion(m);
                --macro_depth_;
                return;
            }
            break;
        }
    }
    if (p) {
        report_error(std::string(m->name.c_str()) + " has too few macro arguments");
        fail_expansion(m);
        --macro_depth_;
        return;
    }
    // The argument of each body symbol that names a parameter, or none.
    auto argument_of = [m](const Sym& s) -> Parameter* {
        if (s.kind != k_ident) return nullptr;
        for (Parameter* q : m->params)
            if (q->name == s.text) return q;
        return nullptr;
    };
    uint64_t size = 0;
    for (const Sym* s : m->body) {
        Parameter* arg = argument_of(*s);
        size += arg ? uint64_t(arg->tokens.count()) : 1;
    }
    expanded_symbols_ += size;
    if (expanded_symbols_ > macro_symbol_budget) {
        // Once: every expansion in progress fails from here on.
        if (!budget_reported_) report_error("too many symbols from macro expansions");
        budget_reported_ = true;
        fail_expansion(m);
        --macro_depth_;
        return;
    }
    push_back(Sym(k_macro_end, m->name.c_str()));
    for (ListElement* e = m->body.last; e; e = e->prev) {
        const Sym& s = *static_cast<Sym*>(e);
        Parameter* arg = argument_of(s);
        if (!arg) {
            push_back(s);
            continue;
        }
        for (ListElement* t = arg->tokens.last; t; t = t->prev) push_back(*static_cast<Sym*>(t));
    }
    clear_arguments(m);
    --macro_depth_;
    // The expansion's first symbol is current; settle() reads on from it.
}
