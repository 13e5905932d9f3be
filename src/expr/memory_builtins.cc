// The built-ins that read memory: [ ], [[ ]], strlen, sum and xor. The
// syntax is read here; the reading of memory is memory_scan's.

#include "defs/parser.h"
#include "expr/eval_parts.h"
#include "expr/expr_messages.h"
#include "expr/memory_scan.h"
#include "mem/numbers.h"

namespace {
// The longest [[ ]] pattern.
constexpr std::size_t pattern_max = 100;

// A number's description as a memory reference gives it.
struct NumberDesc {
    // Distance of the type's token from k_n8, so n8 is 0 and n16 is 1.
    int type = 0;
    BitRange bits;
    uint32_t attrs = 0;
};

// type {attribute}, type -> n8 | ... | n64, attribute -> signed | unsigned |
// be | le | bits ms : ls. The attributes start from the default word.
bool parse_number_desc(Parser& p, NumberDesc& d) {
    // The range test and the subtraction below need the type tokens to be consecutive.
    if (p.kind() < k_n8 || p.kind() > k_n64) {
        p.report_error(msg_expected_type);
        return false;
    }
    d.type = int(p.kind() - k_n8);
    d.bits = whole_bits(number_width(d.type));
    d.attrs = default_flags();
    p.advance();
    for (;;) {
        switch (p.kind()) {
        case k_signed:
            d.attrs |= attr_signed;
            break;
        case k_unsigned:
            d.attrs &= ~attr_signed;
            break;
        case k_be:
            d.attrs |= attr_be;
            break;
        case k_le:
            d.attrs &= ~attr_be;
            break;
        case k_bits:
            if (!p.parse_bit_range(d.bits)) return false;
            // The current token is already past the range here, so the advance below would swallow
            // one too many.
            continue;
        default:
            return true;
        }
        p.advance();
    }
}

// The optional , or ; between operands.
void skip_separator(Parser& p) {
    if (!p.accept(k_comma)) (void)p.accept(k_semicolon);
}
} // namespace

// The default is evaluated before memory is touched, so an error in it fails the reference even
// when the address is readable.
bool eval_memory_reference(Parser& p, uint64_t& out) {
    p.advance();
    NumberDesc d;
    if (!parse_number_desc(p, d)) return false;
    skip_separator(p);
    uint64_t address;
    if (!eval_expression(p, address)) return false;
    skip_separator(p);
    uint64_t fallback = 0;
    bool has_default = !p.at(k_rbracket);
    if (has_default && !eval_expression(p, fallback)) return false;
    if (!fetch_bits(d.type, d.bits, d.attrs, address, out)) {
        if (!has_default) {
            p.report_error(msg_fetch_failed);
            return false;
        }
        out = fallback;
    }
    return p.expect(k_rbracket);
}

// A default can only follow a step: a single operand after end is the step, and a failed search is
// then an error.
bool eval_pattern_search(Parser& p, uint64_t& out) {
    p.advance();
    uint8_t pattern[pattern_max];
    std::size_t size = 0;
    if (!p.parse_bytes(pattern, pattern_max, size)) return false;
    skip_separator(p);
    uint64_t start, end;
    if (!eval_expression(p, start)) return false;
    skip_separator(p);
    if (!eval_expression(p, end)) return false;
    skip_separator(p);
    // Without a step the search heads towards end: from 0x2000 to 0x1000 the step is 2^64 - 1,
    // which wraps to one byte down. Equal start and end give no positions, so nothing is found.
    uint64_t step = start < end ? 1 : ~uint64_t{0};
    uint64_t fallback = 0;
    bool has_default = false;
    if (!p.at(k_rsearch)) {
        if (!eval_expression(p, step)) return false;
        skip_separator(p);
        has_default = !p.at(k_rsearch);
        if (has_default && !eval_expression(p, fallback)) return false;
    }
    switch (search_memory(pattern, size, start, end, step, out)) {
    case ScanResult::found:
        break;
    case ScanResult::not_found:
        if (!has_default) {
            p.report_error(msg_search_not_found);
            return false;
        }
        out = fallback;
        break;
    // Memory that cannot be read stops the search, yet a default covers it just as it covers a
    // plain miss.
    case ScanResult::unreadable:
        if (!has_default) {
            p.report_error(msg_search_unreadable);
            return false;
        }
        out = fallback;
        break;
    }
    return p.expect(k_rsearch);
}

bool eval_strlen(Parser& p, uint64_t& out) {
    p.advance();
    if (!p.expect(k_lparen)) return false;
    uint64_t address;
    if (!eval_expression(p, address)) return false;
    switch (memory_strlen(address, out)) {
    case ScanResult::found:
        break;
    // The walk went round the whole address space without meeting a zero byte.
    case ScanResult::not_found:
        p.report_error(msg_strlen_endless);
        return false;
    case ScanResult::unreadable:
        p.report_error(msg_strlen_unreadable);
        return false;
    }
    return p.expect(k_rparen);
}

bool eval_sum_xor(Parser& p, uint64_t& out) {
    // The keyword token tells the two built-ins apart, so it must be noted before the advance.
    bool exclusive_or = p.at(k_xor);
    p.advance();
    if (!p.expect(k_lparen)) return false;
    NumberDesc d;
    if (!parse_number_desc(p, d)) return false;
    uint64_t address, count;
    if (!p.expect(k_comma) || !eval_expression(p, address)) return false;
    if (!p.expect(k_comma) || !eval_expression(p, count)) return false;
    // Numbers lie side by side unless a stride is given: n16 elements are read at address, address
    // + 2, address + 4. A stride of 0 takes the same number count times.
    uint64_t stride = number_width(d.type);
    uint64_t fallback = 0;
    bool has_default = false;
    if (p.accept(k_comma)) {
        if (!eval_expression(p, stride)) return false;
        has_default = p.accept(k_comma);
        if (has_default && !eval_expression(p, fallback)) return false;
    }
    // One unreadable number fails the whole sum, and the default then replaces the total, not that
    // number. A count of 0 succeeds with 0 and reads nothing.
    if (!sum_memory(exclusive_or, d.type, d.bits, d.attrs, address, count, stride, out)) {
        if (!has_default) {
            p.report_error(msg_sum_failed);
            return false;
        }
        out = fallback;
    }
    return p.expect(k_rparen);
}
