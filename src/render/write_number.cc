// Numbers already fetched, in a field's display mode: signed and unsigned
// bases, characters, time, symbol+offset (with the long-jump and glue forms
// of code addresses) and mapped names.

#include "base/number_text.h"
#include "base/settings.h"
#include "defs/model.h"
#include "mem/numbers.h"
#include "render/ebcdic.h"
#include "render/value_format.h"
#include "sym/sym_table.h"

#include <ctime>

namespace {

// Long enough for "-" and 64 binary digits with their prefix.
constexpr std::size_t number_text_max = 80;

unsigned address_bit_count() {
    uint32_t bits = settings().address_bits;
    return bits < 1 ? 1 : bits > 64 ? 64 : bits;
}

void put_hex(TextOut& out, uint64_t value, unsigned bits) {
    char buf[number_text_max];
    out.put(buf, std::size_t(format_hex(buf, value, bits) - buf));
}

// The number's low ceil(bits/8) bytes, most significant first, in quotes.
void put_characters(TextOut& out, uint64_t value, unsigned bits, bool ebcdic) {
    unsigned n = (bits + 7) / 8;
    out.put('\'');
    for (unsigned i = n; i-- > 0;) out.put(shown_char(uint8_t(value >> (8 * i)), ebcdic));
    out.put('\'');
}

// ctime's 24 characters, or 18 hex characters and 6 spaces when it has none.
void put_time(TextOut& out, uint64_t value) {
    std::time_t t = std::time_t(value);
    char buf[64]; // ctime_r wants 26; glibc refuses years that would not fit
    if (::ctime_r(&t, buf) != nullptr) {
        std::size_t n = 0;
        while (n < 24 && buf[n] != '\0' && buf[n] != '\n') ++n;
        out.put(buf, n);
        return;
    }
    put_hex(out, value, 64);
    out.fill(' ', 6);
}

// dec with a width: right-aligned in exactly `width` columns; a longer text
// keeps its last `width` characters, the first of them replaced by '<'.
void put_aligned(TextOut& out, const char* text, std::size_t n, uint32_t width) {
    if (n <= width) {
        out.fill(' ', uint32_t(width - n));
        out.put(text, n);
        return;
    }
    out.put('<');
    out.put(text + (n - width) + 1, width - 1);
}

void put_signed_base(TextOut& out, const Field& f, uint64_t value, unsigned bits) {
    char buf[number_text_max];
    char* p = buf;
    if (f.flags & attr_signed) {
        if (int64_t(value) < 0) {
            *p++ = '-';
            value = 0 - value;
        } else {
            *p++ = '+';
        }
    }
    uint32_t mode = f.flags & attr_display_modes;
    if (mode == attr_bin) {
        p = format_binary(p, value, bits);
    } else if (mode == attr_oct) {
        p = format_octal(p, value, bits);
    } else if (mode == attr_dec) {
        p = format_decimal(p, value);
        if (f.width != 0 && !(f.flags & attr_ptr)) {
            put_aligned(out, buf, std::size_t(p - buf), f.width);
            return;
        }
    } else {
        p = format_hex(p, value, bits);
    }
    out.put(buf, std::size_t(p - buf));
}

// Code words are read in the field's byte order only: a signed field must
// not sign-extend an instruction word or the address a veneer holds.
[[nodiscard]] bool fetch_word(const Field& f, uint64_t address, uint64_t& word) {
    return fetch_number(ft_n32, f.flags & attr_be, address, word);
}

// A 32-bit ARM code address: through a branch at it and a veneer
// (LDR PC, [PC, #-4] and the address it loads) to where the code really is.
void put_long_jump(TextOut& out, const Field& f, uint64_t v) {
    constexpr uint64_t ldr_pc_pc_minus_4 = 0xE51FF004;
    uint64_t plain = v, branch = 0, word = 0;
    bool branched = false;
    if (!fetch_word(f, v, word)) {
        write_symbolic(out, plain);
        return;
    }
    if (((word >> 24) & 0xF) == 0xA) {
        uint64_t disp = word & 0xFFFFFF;
        if (disp & 0x800000) disp |= ~uint64_t{0xFFFFFF};
        branch = v + 8 + 4 * disp;
        branched = true;
        v = branch;
    }
    uint64_t first = 0, target = 0;
    if (!fetch_word(f, v, first) || !fetch_word(f, v + 4, target) || first != ldr_pc_pc_minus_4) {
        write_symbolic(out, plain);
        return;
    }
    if (!settings().lj_long_form) {
        write_symbolic(out, target);
        return;
    }
    write_symbolic(out, plain);
    if (branched) {
        out.put("=>");
        write_symbolic(out, branch);
    }
    out.put("=>");
    write_symbolic(out, target);
}

// The value is the address of a number of the field's own description,
// which holds the code address.
void put_glue(TextOut& out, const Field& f, uint64_t value) {
    if (f.type == ft_expr) {
        write_symbolic(out, value);
        return;
    }
    uint64_t code = 0;
    if (!is_number_type(f.type) || !fetch_number(f.type, f.flags, value, code)) {
        out.put("???");
        return;
    }
    write_symbolic(out, code);
}

} // namespace

void write_symbolic(TextOut& out, uint64_t address) {
    const char* name = nullptr;
    uint64_t offset = 0;
    if (sym_table().find_by_address(address, name, offset)) {
        out.put(name);
        if (offset != 0) {
            out.put('+');
            put_hex(out, offset, address_bit_count());
        }
        return;
    }
    put_hex(out, address, address_bit_count());
}

void write_mapped(TextOut& out, const Map& map, uint64_t value) {
    const char* separator = "";
    uint64_t matched = 0;
    bool any = false;
    for (const Maplet* m : map.maplets) {
        if (m->suppressed || (value & m->mask) != m->value) continue;
        out.put(separator);
        out.put(m->name);
        if (settings().show_map_bars) separator = "|";
        matched |= m->mask;
        any = true;
    }
    uint64_t rest = value & ~matched;
    if (rest != 0 || !any) {
        char buf[number_text_max];
        out.put(separator);
        out.put(buf, std::size_t(format_hex_short(buf, rest) - buf));
    }
}

void write_number(TextOut& out, const Field& field, uint64_t value) {
    unsigned bits = field.bits.bit_count();
    if (bits > 64) bits = 64;
    switch (field.flags & attr_display_modes) {
    case attr_map:
        if (field.map) {
            write_mapped(out, *field.map, value);
        } else { // as a map without maplets
            char buf[number_text_max];
            out.put(buf, std::size_t(format_hex_short(buf, value) - buf));
        }
        return;
    case attr_sym:
        if ((field.flags & (attr_code | attr_lj)) == (attr_code | attr_lj))
            put_long_jump(out, field, value);
        else if ((field.flags & (attr_code | attr_glue)) == (attr_code | attr_glue))
            put_glue(out, field, value);
        else
            write_symbolic(out, value);
        return;
    case attr_asc:
        put_characters(out, value, bits, false);
        return;
    case attr_ebc:
        put_characters(out, value, bits, true);
        return;
    case attr_time:
        put_time(out, value);
        return;
    default:
        put_signed_base(out, field, value, bits);
        return;
    }
}
