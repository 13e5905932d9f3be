/*
 * Turns a symbol kind into an operation with its precedence, then computes that operation on two
 * 64-bit values. The per-level tables are flattened at compile time into one array indexed by
 * kind, so classifying a symbol costs one bounds check and one read. Control passes from
 * binary_op_of, which gives level and operation, to apply_binary, which takes operands that are
 * already evaluated. The static_asserts stop the build when an edit disturbs the order.
 */
#pragma once
// The binary operators of expressions: one constexpr table per precedence
// level, loosest first, and the arithmetic each operator does. The
// evaluator's one left-associative loop reads the level and operation of
// the current symbol from binary_op_of, built from these tables.

#include "defs/sym.h"

#include <array>
#include <cstdint>
#include <span>

enum class BinOp : uint8_t {
    none,
    log_or,
    log_xor,
    log_and,
    bit_or,
    bit_xor,
    bit_and,
    eq,
    ne,
    lt,
    gt,
    le,
    ge,
    shl,
    sar,
    shr,
    add,
    sub,
    mul,
    div,
    mod,
};

struct BinaryOperator {
    uint32_t kind;
    BinOp op;
};

// ORDER LEVELS: from the loosest binding to the tightest. Level numbers
// start at 1 for the first table; 0 means "not a binary operator".
inline constexpr BinaryOperator level_log_or[] = {{k_bar_bar, BinOp::log_or}};
inline constexpr BinaryOperator level_log_xor[] = {{k_caret_caret, BinOp::log_xor}};
inline constexpr BinaryOperator level_log_and[] = {{k_and_and, BinOp::log_and}};
inline constexpr BinaryOperator level_bit_or[] = {{k_bar, BinOp::bit_or}};
inline constexpr BinaryOperator level_bit_xor[] = {{k_caret, BinOp::bit_xor}};
inline constexpr BinaryOperator level_bit_and[] = {{k_amp, BinOp::bit_and}};
inline constexpr BinaryOperator level_equality[] = {{k_eq, BinOp::eq}, {k_ne, BinOp::ne}};
inline constexpr BinaryOperator level_compare[] = {
    {k_less, BinOp::lt}, {k_greater, BinOp::gt}, {k_less_eq, BinOp::le}, {k_greater_eq, BinOp::ge}};
inline constexpr BinaryOperator level_shift[] = {
    {k_shl, BinOp::shl}, {k_sar, BinOp::sar}, {k_shr, BinOp::shr}};
inline constexpr BinaryOperator level_additive[] = {{k_plus, BinOp::add}, {k_minus, BinOp::sub}};
inline constexpr BinaryOperator level_multiplicative[] = {
    {k_star, BinOp::mul}, {k_slash, BinOp::div}, {k_percent, BinOp::mod}};

// A table's position here is its precedence, so inserting one shifts the level of all that follow;
// the 11 here and in the assertion on k_star must then change too.
inline constexpr std::array<std::span<const BinaryOperator>, 11> binary_levels = {
    level_log_or,  level_log_xor,  level_log_and,        level_bit_or,
    level_bit_xor, level_bit_and,  level_equality,       level_compare,
    level_shift,   level_additive, level_multiplicative,
};

// The defaults are the answer for a symbol that is no binary operator.
struct BinaryOpInfo {
    BinOp op = BinOp::none;
    uint8_t level = 0;
};

namespace expr_detail {
// Kinds that no table lists keep the default entry. k_star sits in binary_levels[10] and so gets
// level 11. A kind listed twice would keep its later, tighter entry.
constexpr std::array<BinaryOpInfo, k_count> build_binary_op_table() {
    std::array<BinaryOpInfo, k_count> table{};
    for (std::size_t level = 0; level < binary_levels.size(); ++level)
        for (const BinaryOperator& o : binary_levels[level])
            table[o.kind] = BinaryOpInfo{o.op, uint8_t(level + 1)};
    return table;
}
} // namespace expr_detail

inline constexpr std::array<BinaryOpInfo, k_count> binary_op_table =
    expr_detail::build_binary_op_table();
// Must match the number the builder gives the first table, which is index 0 plus 1.
inline constexpr uint8_t binary_level_loosest = 1;

// A kind at or past k_count gets the "not an operator" answer instead of reading beyond the table.
constexpr BinaryOpInfo binary_op_of(uint32_t kind) {
    return kind < k_count ? binary_op_table[kind] : BinaryOpInfo{};
}

static_assert(binary_op_of(k_bar_bar).level == 1 && binary_op_of(k_star).level == 11,
              "ORDER LEVELS");
static_assert(binary_op_of(k_amp).level > binary_op_of(k_caret).level &&
                  binary_op_of(k_caret).level > binary_op_of(k_bar).level,
              "ORDER LEVELS");
static_assert(binary_op_of(k_plus).op == BinOp::add && binary_op_of(k_dot).level == 0,
              "ORDER LEVELS");

inline constexpr const char* divide_by_zero_message = "Divide by 0";
inline constexpr const char* modulo_zero_message = "Modulo 0";

// a op b in unsigned 64-bit arithmetic. Only / and % by 0 fail, with
// `error` set to their message.
constexpr bool apply_binary(BinOp op, uint64_t a, uint64_t b, uint64_t& out, const char*& error) {
    // `out` is written only on success; a failing call leaves it as it was.
    switch (op) {
    case BinOp::none:
        break;
    case BinOp::log_or:
        // Both operands arrive as values, so nothing is short-circuited here; the logical results
        // are 0 or 1.
        out = (a != 0 || b != 0);
        return true;
    case BinOp::log_xor:
        // Compares truth, not bits: 2 and 4 give 0 here, while bit_xor gives 6.
        out = ((a != 0) != (b != 0));
        return true;
    case BinOp::log_and:
        out = (a != 0 && b != 0);
        return true;
    case BinOp::bit_or:
        out = a | b;
        return true;
    case BinOp::bit_xor:
        out = a ^ b;
        return true;
    case BinOp::bit_and:
        out = a & b;
        return true;
    case BinOp::eq:
        out = (a == b);
        return true;
    case BinOp::ne:
        out = (a != b);
        return true;
    case BinOp::lt:
        // The comparison is unsigned, so a value of 0 - 1 counts as 2^64 - 1 and is not less than
        // 1.
        out = (a < b);
        return true;
    case BinOp::gt:
        out = (a > b);
        return true;
    case BinOp::le:
        out = (a <= b);
        return true;
    case BinOp::ge:
        out = (a >= b);
        return true;
    case BinOp::shl:
        // C++ leaves a shift by 64 or more undefined, so the count is taken modulo 64: shifting 1
        // by 65 gives 2.
        out = a << (b & 63);
        return true;
    case BinOp::sar:
        // The signed cast copies the top bit downwards: 1 << 63 shifted by 63 gives all ones,
        // where shr gives 1.
        out = uint64_t(int64_t(a) >> (b & 63));
        return true;
    case BinOp::shr:
        out = a >> (b & 63);
        return true;
    case BinOp::add:
        out = a + b;
        return true;
    case BinOp::sub:
        out = a - b;
        return true;
    case BinOp::mul:
        out = a * b;
        return true;
    case BinOp::div:
        if (b == 0) {
            error = divide_by_zero_message;
            return false;
        }
        out = a / b;
        return true;
    case BinOp::mod:
        if (b == 0) {
            error = modulo_zero_message;
            return false;
        }
        out = a % b;
        return true;
    }
    // Reached for BinOp::none. The null message tells this failure from a zero divisor.
    error = nullptr;
    return false;
}
