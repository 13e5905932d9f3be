#pragma once
// C-locale character classes of the definition language, whatever the
// process locale.

constexpr bool is_space_char(int c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
constexpr bool is_letter(int c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
constexpr bool is_digit(int c) {
    return c >= '0' && c <= '9';
}
constexpr bool is_word_start(int c) {
    return is_letter(c) || c == '_';
}
constexpr bool is_word_char(int c) {
    return is_letter(c) || is_digit(c) || c == '_';
}
constexpr int hex_value(int c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
// The value of c as a digit of `base` (2, 8, 10, 16), or -1.
constexpr int digit_value(int c, int base) {
    int v = hex_value(c);
    return v < base ? v : -1;
}
