// The one way stored and typed texts are evaluated: a fresh parser over the
// text (or over the symbols read from it once) for each evaluation.

#include "base/hooks.h"
#include "defs/parser.h"
#include "expr/evaluate.h"
#include "expr/field_memo.h"

namespace {
// A failed evaluation's messages, each followed by two spaces, when asked.
bool failed(const Parser& p, bool report) {
    if (report) status_message(p.messages().c_str());
    return false;
}
} // namespace

bool evaluate_text(const char* text, bool report, uint64_t& out, const uint64_t* dot,
                   const Defn* def, uint64_t base) {
    FieldMemoScope memo;
    Parser p(std::string_view(text ? text : ""));
    p.advance();
    uint64_t value;
    if (!evaluate(p, value, dot, def, base) || !p.expect_end()) return failed(p, report);
    out = value;
    return true;
}

bool evaluate_symbols(const std::vector<Sym>& symbols, uint64_t& out, const uint64_t* dot,
                      const Defn* def, uint64_t base) {
    FieldMemoScope memo;
    Parser p{std::string_view()};
    p.lexer().replay(symbols.data(), symbols.data() + symbols.size());
    p.advance();
    uint64_t value;
    if (!evaluate(p, value, dot, def, base) || !p.expect_end()) return false;
    out = value;
    return true;
}

bool parse_bytes_text(const char* text, bool report, uint8_t* buffer, std::size_t& size) {
    Parser p(std::string_view(text ? text : ""));
    p.advance();
    std::size_t count = 0;
    if (!p.parse_bytes(buffer, size, count) || !p.expect_end()) return failed(p, report);
    size = count;
    return true;
}
