// A small stand-in for the evaluator, linked into these tests only while
// the real one is not part of the build: integers, characters, dot, names
// of constants and maplets, parentheses, unary - ~ !, + - * / and the
// conditional's absence. Its messages are the evaluator's.

#include "defs/parser.h"
#include "expr/evaluate.h"

namespace {

// Declared ahead because primary() calls it for the inside of parentheses.
bool sum(Parser& p, uint64_t& out);

// Reads one operand and moves past it. On false an error has been reported and out may hold a
// partial value.
bool primary(Parser& p, uint64_t& out) {
    switch (p.kind()) {
    case k_integer:
        out = p.sym().value;
        p.advance();
        return true;
    case k_char:
        out = 0;
        // Characters are digits in base 256, first one highest: AB gives 65 * 256 + 66 = 16706.
        for (unsigned char c : p.sym().name()) out = out * 256 + c;
        p.advance();
        return true;
    case k_dot:
        if (!p.dot) {
            p.report_error(". is not valid here");
            return false;
        }
        out = *p.dot;
        p.advance();
        return true;
    case k_lparen:
        p.advance();
        return sum(p, out) && p.expect(k_rparen);
    case k_minus:
    case k_tilde:
    case k_bang: {
        // Kept before advance(), which replaces the current symbol.
        uint32_t op = p.kind();
        p.advance();
        if (!primary(p, out)) return false;
        // Arithmetic is unsigned with 64 bits, so -1 becomes 2^64 - 1.
        out = op == k_minus ? 0 - out : op == k_tilde ? ~out : uint64_t(out == 0);
        return true;
    }
    case k_ident: {
        std::string name;
        if (!p.parse_id(name)) return false;
        // A constant hides a maplet of the same name.
        if (Var* v = find_var(name)) {
            out = v->value;
            return true;
        }
        if (find_maplet_anywhere(name, out)) return true;
        p.report_error(name + " is not valid");
        return false;
    }
    default:
        p.report_error("bad number or numeric expression");
        return false;
    }
}

bool product(Parser& p, uint64_t& out) {
    if (!primary(p, out)) return false;
    // Works from left to right: 7 / 2 * 2 is 3 * 2 = 6.
    while (p.at(k_star) || p.at(k_slash)) {
        bool mul = p.at(k_star);
        p.advance();
        uint64_t r = 0;
        if (!primary(p, r)) return false;
        if (!mul && r == 0) {
            p.report_error("Divide by 0");
            return false;
        }
        out = mul ? out * r : out / r;
    }
    return true;
}

bool sum(Parser& p, uint64_t& out) {
    if (!product(p, out)) return false;
    // Operands come from product(), so * and / bind tighter; 10 - 3 - 2 gives 5.
    while (p.at(k_plus) || p.at(k_minus)) {
        bool add = p.at(k_plus);
        p.advance();
        uint64_t r = 0;
        if (!product(p, r)) return false;
        out = add ? out + r : out - r;
    }
    return true;
}

} // namespace

bool evaluate(Parser& parser, uint64_t& out, const uint64_t* dot, const Defn* def, uint64_t base) {
    parser.dot = dot;
    parser.def = def;
    parser.base = base;
    bool ok = sum(parser, out);
    // Cleared on failure too, since both point to data of the caller that may not outlive this
    // call.
    parser.dot = nullptr;
    parser.def = nullptr;
    return ok;
}

bool evaluate_text(const char* text, bool, uint64_t& out, const uint64_t* dot, const Defn* def,
                   uint64_t base) {
    Parser p{std::string_view(text)};
    // Loads the first symbol, which evaluate() expects to be current.
    p.advance();
    // Symbols left after a complete expression make the whole text fail.
    return evaluate(p, out, dot, def, base) && p.expect_end();
}
