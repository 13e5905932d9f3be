#pragma once
// A hand-written minimal recursive-descent evaluator of the arithmetic the
// benchmarks time: decimal and hexadecimal numbers, + - * /, unary -,
// parentheses, `.`, names of the context def's number fields and
// [nN [be] address] memory references. It is the yardstick for what one
// evaluate_text costs, doing the same work with nothing else around it.

#include <cstdint>

struct Defn;

[[nodiscard]] bool minimal_evaluate(const char* text, uint64_t& out, uint64_t dot, const Defn* def,
                                    uint64_t base);
