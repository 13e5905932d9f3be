/*
 * Evaluates a text in a single pass by recursive descent, computing values as it reads with no
 * tree in between. Control goes from sum down through product and unary to primary, which calls
 * back into sum for parentheses and memory addresses. They all move one shared cursor p. A failure
 * clears ok and returns 0 while the callers carry on, so minimal_evaluate looks at ok, and at
 * whether the text was used up, before it stores a result.
 */
#include "minimal_evaluator.h"

#include "defs/model.h"
#include "mem/numbers.h"

#include <cstdlib>
#include <string_view>

namespace {
struct Minimal {
    const char* p;
    uint64_t dot;
    const Defn* def;
    uint64_t base;
    bool ok = true;

    void spaces() {
        while (*p == ' ') ++p;
    }
    // Spaces are skipped even when the character does not match; only the character itself is left
    // for the next try.
    bool take(char c) {
        spaces();
        if (*p != c) return false;
        ++p;
        return true;
    }
    uint64_t fail() {
        ok = false;
        return 0;
    }

    // Working in a loop makes the operators group to the left: 10 - 3 - 2 is 5, not 9.
    uint64_t sum() {
        uint64_t v = product();
        for (;;) {
            if (take('+'))
                v += product();
            else if (take('-'))
                v -= product();
            else
                return v;
        }
    }
    uint64_t product() {
        uint64_t v = unary();
        for (;;) {
            if (take('*')) {
                v *= unary();
            } else if (take('/')) {
                uint64_t d = unary();
                if (d == 0) return fail();
                v /= d;
            } else {
                return v;
            }
        }
    }
    // Negation wraps modulo 2^64, and calling itself lets signs be repeated.
    uint64_t unary() { return take('-') ? 0 - unary() : primary(); }
    uint64_t primary() {
        spaces();
        if (*p >= '0' && *p <= '9') {
            char* end;
            // Base 0 lets the prefix decide: 0x means hexadecimal and a leading 0 octal.
            uint64_t v = std::strtoull(p, &end, 0);
            p = end;
            return v;
        }
        if (take('(')) {
            uint64_t v = sum();
            return take(')') ? v : fail();
        }
        if (take('.')) return dot;
        if (take('[')) return memory();
        if ((*p >= 'a' && *p <= 'z') || *p == '_') return field();
        return fail();
    }
    std::string_view word() {
        spaces();
        const char* start = p;
        while ((*p >= 'a' && *p <= 'z') || (*p >= '0' && *p <= '9') || *p == '_') ++p;
        return std::string_view(start, std::size_t(p - start));
    }
    uint64_t memory() {
        std::string_view type = word();
        if (type.size() < 2 || type[0] != 'n') return fail();
        // The view is not terminated, but atoi stops at the first character that is no digit. n16
        // gives 16 bits, code 1 and a width of 2 bytes.
        int bits = std::atoi(type.data() + 1);
        int code = bits / 8 - 1;
        uint32_t attrs = 0;
        // The word be is optional. Any other word belongs to the address, so the cursor goes back
        // for sum to read it again.
        const char* before = p;
        if (word() == "be")
            attrs |= attr_be;
        else
            p = before;
        uint64_t address = sum();
        if (!take(']')) return fail();
        uint64_t v;
        if (!fetch_bits(code, whole_bits(uint32_t(code + 1)), attrs, address, v)) return fail();
        return v;
    }
    uint64_t field() {
        const Field* f = def ? find_field(def, word()) : nullptr;
        uint64_t v;
        if (!f || !fetch_bits(int(f->type), f->bits, f->flags, base + f->offset, v)) return fail();
        return v;
    }
};
} // namespace

bool minimal_evaluate(const char* text, uint64_t& out, uint64_t dot, const Defn* def,
                      uint64_t base) {
    Minimal m{text, dot, def, base};
    uint64_t v = m.sum();
    // Trailing spaces are allowed; anything else left over fails, and out then keeps its old
    // value.
    m.spaces();
    if (!m.ok || *m.p) return false;
    out = v;
    return true;
}
