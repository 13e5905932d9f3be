#pragma once
// The expression evaluator's entry points. An expression is evaluated while
// it is parsed: there is no tree, each parsing step returns the value of
// what it has read.

#include <cstddef>
#include <cstdint>
#include <vector>

class Parser;
struct Defn;
struct Sym;

// Evaluates one expression at the parser's current symbol with the given
// context (dot may be null, def may be null), then clears the context. The
// symbol after the expression stays current.
[[nodiscard]] bool evaluate(Parser& parser, uint64_t& out, const uint64_t* dot, const Defn* def,
                            uint64_t base);

// Evaluates a whole text (an expr field, a validity check, a start-up option,
// a prompt answer). With `report`, the collected messages go to the status
// line; otherwise they are dropped.
[[nodiscard]] bool evaluate_text(const char* text, bool report, uint64_t& out,
                                 const uint64_t* dot = nullptr, const Defn* def = nullptr,
                                 uint64_t base = 0);

// evaluate_text, report flag off, of a text whose symbols (end of input not
// included) were read before and read without a message.
[[nodiscard]] bool evaluate_symbols(const std::vector<Sym>& symbols, uint64_t& out,
                                    const uint64_t* dot, const Defn* def, uint64_t base);

// The same for a byte string (string constants and hex strings joined with
// concat). `size` is the room in `buffer` on entry and the bytes used on exit.
[[nodiscard]] bool parse_bytes_text(const char* text, bool report, uint8_t* buffer,
                                    std::size_t& size);
