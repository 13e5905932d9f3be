#pragma once
// EBCDIC (code page 1047) to ASCII for display, and the one printability
// test every display of characters uses.

#include <array>
#include <cstdint>

// Codes 32 to 126.
constexpr bool is_printable(uint8_t c) {
    return c >= 0x20 && c <= 0x7e;
}

namespace ebcdic_detail {

struct Pair {
    uint8_t ebcdic;
    char ascii;
};

// Code page 1047's printable ASCII characters outside the letter and digit
// runs.
inline constexpr Pair punctuation_1047[] = {
    {0x40, ' '}, {0x4b, '.'}, {0x4c, '<'}, {0x4d, '('},  {0x4e, '+'},  {0x4f, '|'}, {0x50, '&'},
    {0x5a, '!'}, {0x5b, '$'}, {0x5c, '*'}, {0x5d, ')'},  {0x5e, ';'},  {0x5f, '^'}, {0x60, '-'},
    {0x61, '/'}, {0x6b, ','}, {0x6c, '%'}, {0x6d, '_'},  {0x6e, '>'},  {0x6f, '?'}, {0x79, '`'},
    {0x7a, ':'}, {0x7b, '#'}, {0x7c, '@'}, {0x7d, '\''}, {0x7e, '='},  {0x7f, '"'}, {0xa1, '~'},
    {0xad, '['}, {0xbd, ']'}, {0xc0, '{'}, {0xd0, '}'},  {0xe0, '\\'},
};

constexpr std::array<uint8_t, 256> make_table() {
    std::array<uint8_t, 256> t{}; // 0: not printable
    for (const Pair& p : punctuation_1047) t[p.ebcdic] = uint8_t(p.ascii);
    for (int i = 0; i < 9; ++i) {
        t[0x81 + i] = uint8_t('a' + i);
        t[0x91 + i] = uint8_t('j' + i);
        t[0xc1 + i] = uint8_t('A' + i);
        t[0xd1 + i] = uint8_t('J' + i);
    }
    for (int i = 0; i < 8; ++i) {
        t[0xa2 + i] = uint8_t('s' + i);
        t[0xe2 + i] = uint8_t('S' + i);
    }
    for (int i = 0; i < 10; ++i) t[0xf0 + i] = uint8_t('0' + i);
    return t;
}

} // namespace ebcdic_detail

// The ASCII character of each EBCDIC byte that has a printable one; every
// other byte maps to 0, which is not printable.
inline constexpr std::array<uint8_t, 256> ebcdic_to_ascii = ebcdic_detail::make_table();

namespace ebcdic_detail {
constexpr int printable_count() {
    int n = 0;
    for (uint8_t c : ebcdic_to_ascii) n += is_printable(c) ? 1 : 0;
    return n;
}
static_assert(printable_count() == 95, "each printable ASCII character appears once");
} // namespace ebcdic_detail

// The character shown for a byte: itself when printable, else '.'; with
// `ebcdic` the byte is translated first.
constexpr char shown_char(uint8_t byte, bool ebcdic) {
    uint8_t c = ebcdic ? ebcdic_to_ascii[byte] : byte;
    return is_printable(c) ? char(c) : '.';
}
