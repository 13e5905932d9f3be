#include "expr/evaluate.h"

#include "defs/parser.h"
#include "expr/eval_context.h"
#include "expr/eval_parts.h"
#include "expr/expr_messages.h"
#include "expr/operators.h"

namespace {
// unary -> ( + | - | ~ | ! ) unary | primary
bool eval_unary(Parser& p, uint64_t& out) {
    NestingLevel level;
    if (!level.ok) {
        p.report_error(msg_expression_too_deep);
        return false;
    }
    switch (p.kind()) {
    case k_plus:
        p.advance();
        return eval_unary(p, out);
    case k_minus:
        p.advance();
        if (!eval_unary(p, out)) return false;
        out = 0 - out;
        return true;
    case k_tilde:
        p.advance();
        if (!eval_unary(p, out)) return false;
        out = ~out;
        return true;
    case k_bang:
        p.advance();
        if (!eval_unary(p, out)) return false;
        out = (out == 0);
        return true;
    default:
        return eval_primary(p, out);
    }
}

// binary(n) -> unary { op binary(level(op) + 1) } for the operators whose
// level is n or tighter. One loop serves every binary level: an operator
// binds its right operand up to the next tighter level, so operators of one
// level group to the left, and both operands are always evaluated in full.
bool eval_binary(Parser& p, uint8_t min_level, uint64_t& out) {
    if (!eval_unary(p, out)) return false;
    for (;;) {
        BinaryOpInfo info = binary_op_of(p.kind());
        if (info.level < min_level || info.level == 0) return true;
        p.advance();
        uint64_t right;
        if (!eval_binary(p, uint8_t(info.level + 1), right)) return false;
        const char* error = nullptr;
        if (!apply_binary(info.op, out, right, out, error)) {
            if (error) p.report_error(error);
            return false;
        }
    }
}
} // namespace

// expression -> binary { ? binary : binary }, grouping to the left.
bool eval_expression(Parser& p, uint64_t& out) {
    if (!eval_binary(p, binary_level_loosest, out)) return false;
    while (p.at(k_question)) {
        p.advance();
        uint64_t if_true, if_false;
        if (!eval_binary(p, binary_level_loosest, if_true)) return false;
        if (!p.expect(k_colon)) return false;
        if (!eval_binary(p, binary_level_loosest, if_false)) return false;
        out = out ? if_true : if_false;
    }
    return true;
}

// A nested evaluate() (a bit range inside a memory reference, expr2id)
// gives the outer expression its own context back, so the rest of it reads
// the same fields and dot value as its start did.
bool evaluate(Parser& parser, uint64_t& out, const uint64_t* dot, const Defn* def, uint64_t base) {
    EvalContext context(parser, dot, def, base);
    uint64_t value;
    if (!eval_expression(parser, value)) return false;
    out = value;
    return true;
}
