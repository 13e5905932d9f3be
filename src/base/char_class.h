#pragma once
// C-locale character classes, whatever the process locale. They take the
// value of a byte (0 to 255) or EOF; a negative value is in no class.

constexpr bool is_upper(int c) {
    return c >= 'A' && c <= 'Z';
}
constexpr bool is_lower(int c) {
    return c >= 'a' && c <= 'z';
}
constexpr bool is_letter(int c) {
    return is_upper(c) || is_lower(c);
}
constexpr bool is_digit(int c) {
    return c >= '0' && c <= '9';
}
constexpr bool is_alnum(int c) {
    return is_letter(c) || is_digit(c);
}
constexpr bool is_space_char(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
constexpr bool is_blank(int c) {
    return c == ' ' || c == '\t';
}
constexpr bool is_cntrl(int c) {
    return (c >= 0 && c < 32) || c == 127;
}
constexpr bool is_print(int c) {
    return c >= 32 && c <= 126;
}
constexpr bool is_punct(int c) {
    return is_print(c) && c != ' ' && !is_alnum(c);
}
// Letters, digits and '_': the characters of a name.
constexpr bool is_word_char(int c) {
    return is_alnum(c) || c == '_';
}
constexpr bool is_word_start(int c) {
    return is_letter(c) || c == '_';
}
constexpr int to_lower(int c) {
    return is_upper(c) ? c + ('a' - 'A') : c;
}
// The value of a hexadecimal digit in either case, or -1.
constexpr int hex_value(int c) {
    return is_digit(c)            ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
}
constexpr bool is_xdigit(int c) {
    return hex_value(c) >= 0;
}
// The value of c as a digit of `base` (2, 8, 10, 16), or -1.
constexpr int digit_value(int c, int base) {
    int v = hex_value(c);
    return v < base ? v : -1;
}
