// C-locale character classification for the engine, independent of the
// process locale.
#pragma once

namespace ere {

// Tests a value by range comparisons alone, so one above 127 belongs to no class and to_lower
// returns it unchanged. The classes build on one another: is_punct takes what is_print accepts,
// less the space and is_alnum.
constexpr bool is_upper(unsigned c) {
    return c >= 'A' && c <= 'Z';
}
constexpr bool is_lower(unsigned c) {
    return c >= 'a' && c <= 'z';
}
constexpr bool is_alpha(unsigned c) {
    return is_upper(c) || is_lower(c);
}
constexpr bool is_digit(unsigned c) {
    return c >= '0' && c <= '9';
}
constexpr bool is_alnum(unsigned c) {
    return is_alpha(c) || is_digit(c);
}
constexpr bool is_xdigit(unsigned c) {
    return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
constexpr bool is_space(unsigned c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
constexpr bool is_blank(unsigned c) {
    return c == ' ' || c == '\t';
}
constexpr bool is_cntrl(unsigned c) {
    return c < 32 || c == 127;
}
constexpr bool is_print(unsigned c) {
    return c >= 32 && c <= 126;
}
constexpr bool is_punct(unsigned c) {
    return is_print(c) && c != ' ' && !is_alnum(c);
}
constexpr bool is_word(unsigned c) {
    return is_alnum(c) || c == '_';
}
constexpr unsigned to_lower(unsigned c) {
    return is_upper(c) ? c + ('a' - 'A') : c;
}

// The caller must have checked is_xdigit, as other input yields a meaningless number. Upper case
// is lowered first: 'B' becomes 'b', and 98 - 97 + 10 is 11.
constexpr unsigned hex_value(unsigned c) {
    return is_digit(c) ? c - '0' : to_lower(c) - 'a' + 10;
}

} // namespace ere
