#pragma once
// The evaluator's parsing functions, shared by its source files. Each starts
// at its construct's first symbol, leaves the symbol after it current, and
// uses the context (dot, def, base) that the parser holds. Failures have
// been reported when they return false.

#include <cstdint>

class Parser;

// Levels of nested operands (parentheses, unary operators, brackets, field
// evaluations started from expressions) beyond which an expression fails:
// far more than any real text, well inside the stack.
inline constexpr int expr_nesting_max = 256;

// The levels held now; process-wide, so that evaluations nested through
// field values share the bound with the expression that started them.
inline int expr_nesting = 0;

// Holds levels of nesting for its lifetime, one at each operand of the
// unary level; `ok` is false beyond the bound.
struct NestingLevel {
    int levels;
    bool ok;
    explicit NestingLevel(int n = 1) : levels(n), ok((expr_nesting += n) <= expr_nesting_max) {}
    ~NestingLevel() { expr_nesting -= levels; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;
};

// expression -> binary { ? binary : binary }
[[nodiscard]] bool eval_expression(Parser& p, uint64_t& out);
// primary, for the unary level.
[[nodiscard]] bool eval_primary(Parser& p, uint64_t& out);
// [ type {attribute} [sep] address [sep] [default] ]
[[nodiscard]] bool eval_memory_reference(Parser& p, uint64_t& out);
// [[ bytes [sep] start [sep] end [sep] [step [sep] [default]] ]]
[[nodiscard]] bool eval_pattern_search(Parser& p, uint64_t& out);
// ( sum | xor ) ( type {attribute} , address , count [, stride [, default]] )
[[nodiscard]] bool eval_sum_xor(Parser& p, uint64_t& out);
// strlen ( address )
[[nodiscard]] bool eval_strlen(Parser& p, uint64_t& out);
