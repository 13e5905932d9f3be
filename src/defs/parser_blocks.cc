// The building blocks shared by statements, field declarations and
// expressions: names, texts, byte strings, bit ranges and symbol addresses.

#include <cstdio>
#include <cstring>

#include "base/depth_guard.h"
#include "defs/messages.h"
#include "defs/parser.h"
#include "expr/evaluate.h"
#include "sym/sym_table.h"

namespace {

// Reads the small grammar pieces that statements, fields and expressions share, and hands their
// values back through reference parameters. Names go through parse_id; printed text goes through
// parse_string and then parse_text. Both can embed a computed number by calling back into the
// expression evaluator, so names, texts and expressions may nest in one another. On success each
// grammar reader leaves the symbol after its piece current, which lets callers chain them, and a
// false result is passed straight up.
constexpr uint32_t symbol_warnings_max = 100;

} // namespace

// An expression of its own, no dot and no def. An outer expression that is
// being evaluated (expr2id inside a name) keeps its context afterwards.
bool Parser::evaluate_plain(uint64_t& out) {
    return evaluate(*this, out, nullptr, nullptr, 0);
}

// The dot is taken by value, so a caller may pass one variable both as the result and as the dot,
// as parse_member does with its offset.
bool Parser::evaluate_with_dot(uint64_t& out, uint64_t dot_value) {
    return evaluate(*this, out, &dot_value, nullptr, 0);
}

/* digits -> "(" expression ")", the value in unsigned decimal */
bool Parser::append_value_digits(std::string& out) {
    if (!expect(k_lparen)) return false;
    uint64_t v = 0;
    {
        // An expression can hold a name that itself holds an expr2id expression, so these calls
        // recurse as deep as the input nests; text_depth_ bounds that.
        DepthGuard depth(text_depth_, text_nesting_max);
        if (!depth) {
            report_error(msg_nesting_too_deep);
            return false;
        }
        if (!evaluate_plain(v)) return false;
    }
    // The largest 64-bit value, 18446744073709551615, has 20 digits, so it fits with its
    // terminator.
    char digits[24];
    std::snprintf(digits, sizeof digits, "%llu", static_cast<unsigned long long>(v));
    out.append(digits);
    return expect(k_rparen);
}

/* id -> IDENT { CONCAT ( IDENT | EXPR2ID "(" expression ")" ) } */
bool Parser::parse_id(std::string& out) {
    if (!at(k_ident)) {
        report_expected_kind(k_ident);
        return false;
    }
    out.assign(sym_.name());
    advance();
    while (at(k_concat)) {
        advance();
        if (at(k_ident)) {
            out.append(sym_.name());
            advance();
        } else if (at(k_expr2id)) {
            // The number becomes part of the name: `reg` joined to expr2id(4*2) gives `reg8`.
            advance();
            if (!append_value_digits(out)) return false;
        } else {
            report_expected_kind(k_ident);
            return false;
        }
    }
    return true;
}

/* string -> part { CONCAT part }
   part -> STRING | HEXSTRING | ID2STR "(" id ")" | EXPR2STR "(" expression ")" */
bool Parser::parse_string(std::string& out) {
    out.clear();
    for (;;) {
        switch (kind()) {
        case k_string:
            out.append(sym_.name());
            advance();
            break;
        case k_hexstr:
            // Texts are later handled as C strings in places, such as the joining of valid texts,
            // where a NUL would cut them short. parse_bytes counts its bytes and so accepts one.
            if (std::memchr(sym_.text, 0, sym_.length)) {
                report_error("hexstring has got a NUL in it");
                return false;
            }
            out.append(sym_.bytes());
            advance();
            break;
        case k_id2str: {
            advance();
            if (!expect(k_lparen)) return false;
            std::string id;
            if (!parse_id(id)) return false;
            out.append(id);
            if (!expect(k_rparen)) return false;
            break;
        }
        case k_expr2str:
            advance();
            if (!append_value_digits(out)) return false;
            break;
        default:
            report_expected("string, hexstring, id2str(id) or expr2str(id)");
            return false;
        }
        if (!at(k_concat)) return true;
        advance();
    }
}

// Replaces unsuitable bytes one for one, so the length stays the same, and still returns true
// after reporting them. As signed values, bytes from 0x80 up are negative and fail the same test
// as control characters: the bytes 41 09 80 become "A ?".
bool Parser::parse_text(std::string& out) {
    if (!parse_string(out)) return false;
    bool changed = false;
    for (char& c : out) {
        auto b = static_cast<signed char>(c);
        if (b >= 32 && b != 127) continue;
        c = c == '\t' ? ' ' : '?';
        changed = true;
    }
    if (changed) report_error("unsuitable character(s) in string changed");
    return true;
}

/* bytes -> ( STRING | HEXSTRING ) { CONCAT ( STRING | HEXSTRING ) } */
bool Parser::parse_bytes(uint8_t* buffer, std::size_t capacity, std::size_t& count) {
    count = 0;
    for (;;) {
        std::string_view part;
        if (at(k_string))
            part = sym_.name();
        else if (at(k_hexstr))
            part = sym_.bytes();
        else {
            report_expected("string or hexstring");
            return false;
        }
        // count never exceeds capacity, so the subtraction cannot wrap. With capacity 8 and 6
        // bytes stored, a part of 2 fits and a part of 3 is refused.
        if (part.size() > capacity - count) {
            report_error(msg_buffer_too_long);
            return false;
        }
        // An empty view may hold a null pointer, which memcpy must not be given even for zero
        // bytes.
        if (!part.empty()) std::memcpy(buffer + count, part.data(), part.size());
        count += part.size();
        advance();
        if (!at(k_concat)) return true;
        advance();
    }
}

/* bitrange -> BITS expression ":" expression */
bool Parser::parse_bit_range(BitRange& range) {
    advance();
    // The bit numbers see the context that is current; the expression
    // around them keeps it.
    auto eval = [this](uint64_t& v) { return evaluate(*this, v, dot, def, base); };
    uint64_t ms = 0, ls = 0;
    if (!eval(ms)) return false;
    if (range.top < uint16_t(ms)) {
        report_error("bad ms bit value");
        return false;
    }
    if (!at(k_colon)) {
        report_expected_kind(k_colon);
        return false;
    }
    advance();
    if (!eval(ls)) return false;
    if (range.top < uint16_t(ls)) {
        report_error("bad ls bit value");
        return false;
    }
    if (uint16_t(ls) > uint16_t(ms)) {
        report_error("bad ms:ls bit range");
        return false;
    }
    // Stored only after both numbers have passed, so a failed range leaves the old one in place.
    // With top at 31, 15:8 and the single bit 8:8 are accepted, while 8:15 is not.
    range.ms = uint16_t(ms);
    range.ls = uint16_t(ls);
    return true;
}

uint64_t Parser::symbol_address(std::string_view name) {
    std::string key(name);
    uint64_t address = 0;
    if (sym_table().find_by_name(key.c_str(), address)) return address;
    uint32_t& failed = def_tables().failed_symbol_lookups;
    // The count stops at its maximum; wrapping to zero would start the warnings again.
    if (failed < UINT32_MAX) ++failed;
    if (failed <= symbol_warnings_max) report_warning("can't find " + key + " in symbol table");
    // A failed lookup does not stop the parse: the variable `nosym` supplies the address if it is
    // set, otherwise all ones does.
    if (Var* v = find_var("nosym")) return v->value;
    return ~uint64_t{0};
}
