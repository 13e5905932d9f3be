/*
 * Writes the prefixes that stand before a data line's value, and the address in a title. Each
 * column function checks its own switch in the settings, so a line can call them all in order and
 * get just the wanted ones. Index widths depend on max_lines and sit in a file-wide cache, which
 * current_formats refreshes when that setting has changed.
 */
#include "browse/columns.h"

#include <cstdio>
#include <cstring>

#include "base/number_text.h"
#include "base/settings.h"
#include "render/ebcdic.h"
#include "sym/sym_table.h"

namespace {

constexpr const char* separator = " : ";
// Symbol names in the address column are cut or padded to this width.
constexpr uint32_t symbol_column = 20;

void put_hex(TextOut& out, uint64_t value, unsigned bits) {
    char buf[24];
    char* end = format_hex(buf, value, bits);
    out.put(buf, std::size_t(end - buf));
}

IndexFormats formats{};
uint32_t formats_for = 0; // the max_lines the formats were computed for

const IndexFormats& current_formats() {
    if (formats_for != settings().max_lines) update_index_formats();
    return formats;
}

} // namespace

void put_address(TextOut& out, uint64_t address) {
    if (!settings().show_addresses) return;
    unsigned bits = settings().address_bits;
    const char* name = nullptr;
    uint64_t offset = 0;
    if (!settings().symbolic_addresses) {
        put_hex(out, address, bits);
    } else if (sym_table().find_by_address(address, name, offset)) {
        std::size_t n = std::strlen(name);
        // Cut to 20 characters here and padded below, so the '+' falls in the same column on every
        // symbol line.
        if (n > symbol_column) n = symbol_column;
        out.put(name, n);
        out.fill(' ', symbol_column - uint32_t(n));
        out.put('+');
        put_hex(out, offset, bits);
    } else {
        // The extra blank stands in for the '+', so the hex digits line up with the offsets of
        // symbol lines.
        out.fill(' ', symbol_column + 1);
        put_hex(out, address, bits);
    }
    out.put(separator);
}

void put_offset(TextOut& out, uint64_t offset) {
    if (!settings().show_offsets) return;
    bool negative = int64_t(offset) < 0;
    out.put(negative ? '-' : '+');
    // Unsigned subtraction gives the magnitude: an offset of 2^64 - 8 reads as negative and is
    // written as '-' and 8.
    put_hex(out, negative ? 0 - offset : offset, settings().address_bits);
    out.put(separator);
}

void put_length(TextOut& out, uint64_t length) {
    if (!settings().show_lengths) return;
    out.put("L ");
    put_hex(out, length, settings().address_bits);
    out.put(separator);
}

void put_index(TextOut& out, uint32_t index) {
    if (!settings().show_indices) return;
    const IndexFormats& f = current_formats();
    // Every element line writes one, so the fixed forms are written by hand.
    char buf[48];
    char* p = buf;
    *p++ = '[';
    // The character forms keep only the low byte, so indices 65 and 321 look the same.
    switch (settings().index_base) {
    case index_ascii:
    case index_ebcdic:
        *p++ = '\'';
        *p++ = shown_char(uint8_t(index), settings().index_base == index_ebcdic);
        *p++ = '\'';
        break;
    case index_binary:
        p = format_binary(p, index, unsigned(f.binary_bits));
        break;
    case index_octal:
        p += std::snprintf(p, 40, "0o%0*o", f.octal_digits, index);
        break;
    case index_decimal:
        p += std::snprintf(p, 40, "%*u", f.decimal_digits, index);
        break;
    default: {
        // "0x%0*x": at least hex_digits digits, more for a wider index.
        int digits = 1;
        while (digits < 8 && (index >> (4 * digits)) != 0) ++digits;
        // The width is a minimum: with 3 hex digits, index 5 gives 0x005 and index 0x1234 keeps
        // its four digits.
        if (digits < f.hex_digits) digits = f.hex_digits;
        *p++ = '0';
        *p++ = 'x';
        for (int i = digits - 1; i >= 0; --i) *p++ = "0123456789abcdef"[(index >> (4 * i)) & 0xf];
        break;
    }
    }
    // Copies the four characters without a terminator, since put is given the length.
    std::memcpy(p, "] : ", 4);
    out.put(buf, std::size_t(p + 4 - buf));
}

void put_title_address(TextOut& out, uint64_t address) {
    unsigned bits = settings().address_bits;
    const char* name = nullptr;
    uint64_t offset = 0;
    if (settings().symbolic_addresses && sym_table().find_by_address(address, name, offset)) {
        out.put(name);
        // An address exactly at a symbol shows the bare name.
        if (offset != 0) {
            out.put('+');
            put_hex(out, offset, bits);
        }
        return;
    }
    put_hex(out, address, bits);
}

// Widths fit the highest index, m - 1: for 4096 that is 4095, or 0xfff, which takes 12 bits, 4
// octal, 4 decimal and 3 hex digits.
IndexFormats index_formats_for(uint32_t m) {
    IndexFormats f;
    f.binary_bits = m <= 256 ? 8 : m <= 4096 ? 12 : 16;
    f.octal_digits = m <= 512 ? 3 : m <= 4096 ? 4 : m <= 32768 ? 5 : 6;
    f.decimal_digits = m <= 1000 ? 3 : m <= 10000 ? 4 : 5;
    f.hex_digits = m <= 256 ? 2 : m <= 4096 ? 3 : m <= 65536 ? 4 : 5;
    return f;
}

void update_index_formats() {
    formats_for = settings().max_lines;
    formats = index_formats_for(formats_for);
}
