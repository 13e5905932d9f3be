/*
 * Turns digits into 64-bit values and back without allocating or using the locale. Reading stops
 * at the first character that is no digit of the base, so no digits give 0 and no error is
 * reported. Fixed-width writers mask the value to the width, then emit leading zeros as needed.
 */
#include "base/number_text.h"

#include "base/char_class.h"

namespace {

uint64_t read_digits(const char* text, unsigned base) {
    uint64_t v = 0;
    for (;; ++text) {
        int d = hex_digit_value(*text);
        if (d < 0 || unsigned(d) >= base) return v;
        // Too many digits wrap modulo 2^64 without notice.
        v = v * base + unsigned(d);
    }
}

// Writes exactly n digits of `shift` bits each, most significant first,
// filling from the right so that each digit costs a mask and a shift.
char* write_digits(char* out, uint64_t value, unsigned n, unsigned shift) {
    static const char digits[] = "0123456789abcdef";
    const uint64_t mask = (uint64_t{1} << shift) - 1;
    for (unsigned i = n; i-- > 0;) {
        out[i] = digits[value & mask];
        value >>= shift;
    }
    return out + n;
}

uint64_t low_bits(uint64_t value, unsigned bits) {
    // Shifting a 64-bit value by 64 is undefined, so full width skips the mask.
    return bits >= 64 ? value : value & ((uint64_t{1} << bits) - 1);
}

} // namespace

int hex_digit_value(char c) {
    return hex_value(c);
}

uint64_t read_binary_digits(const char* text) {
    return read_digits(text, 2);
}
uint64_t read_octal_digits(const char* text) {
    return read_digits(text, 8);
}
uint64_t read_decimal_digits(const char* text) {
    return read_digits(text, 10);
}
uint64_t read_hex_digits(const char* text) {
    return read_digits(text, 16);
}

// A leading 0 without a letter means octal: "010" is 8, "0x10" is 16 and "10" is 10.
uint64_t read_number(const char* text) {
    if (text[0] != '0') return read_decimal_digits(text);
    switch (text[1]) {
    case 'x':
    case 'X':
        return read_hex_digits(text + 2);
    case 'o':
    case 'O':
        return read_octal_digits(text + 2);
    case 'b':
    case 'B':
        return read_binary_digits(text + 2);
    default:
        return read_octal_digits(text);
    }
}

char* format_binary(char* out, uint64_t value, unsigned bits) {
    *out++ = '0';
    *out++ = 'b';
    return write_digits(out, low_bits(value, bits), bits, 1);
}

char* format_octal(char* out, uint64_t value, unsigned bits) {
    *out++ = '0';
    *out++ = 'o';
    // Rounds up to whole digits: 8 bits need 3, so 255 becomes 0o377.
    return write_digits(out, low_bits(value, bits), (bits + 2) / 3, 3);
}

char* format_hex(char* out, uint64_t value, unsigned bits) {
    *out++ = '0';
    *out++ = 'x';
    return write_digits(out, low_bits(value, bits), (bits + 3) / 4, 4);
}

char* format_decimal(char* out, uint64_t value) {
    // The largest 64-bit value has 20 decimal digits; they come out lowest first and are copied in
    // reverse.
    char tmp[20];
    int n = 0;
    do {
        tmp[n++] = char('0' + value % 10);
        value /= 10;
    } while (value);
    while (n) *out++ = tmp[--n];
    return out;
}

char* format_hex_short(char* out, uint64_t value) {
    // Zero is written as a bare 0, without the prefix; the count below would give it no digits.
    if (value == 0) {
        *out++ = '0';
        return out;
    }
    unsigned n = 0;
    for (uint64_t v = value; v; v >>= 4) ++n;
    *out++ = '0';
    *out++ = 'x';
    return write_digits(out, value, n, 4);
}
