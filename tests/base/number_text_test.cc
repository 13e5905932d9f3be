/*
 * Checks number and text conversions against fixed tables, in both directions: reading with base
 * prefixes, writing at a width set by a bit count, and writing the shortest form. The writers fill
 * a caller's buffer and return a position in it, and the text is taken as everything from the
 * buffer's start up to that position.
 */
#include "base/number_text.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct ReadCase {
    const char* text;
    uint64_t value;
};

// Reading keeps what it has when it meets a character that is no digit of the base: "12ab" gives
// 12 and "0xfG" gives 15. A leading 0 selects octal, so "09" stops at once with 0. One past the
// largest 64-bit value gives 0.
TEST(NumberText, ReadNumber) {
    const ReadCase cases[] = {
        {"0x1000", 4096}, {"0X1f", 31}, {"010", 8},   {"0o17", 15}, {"0O7", 7},
        {"0b101", 5},     {"0B11", 3},  {"12ab", 12}, {"", 0},      {"0", 0},
        {"0x", 0},        {"09", 0},    {"0b2", 0},   {"0xfG", 15}, {"18446744073709551616", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(read_number(c.text), c.value) << c.text;
    EXPECT_EQ(read_hex_digits("aBz"), 0xab);
    EXPECT_EQ(hex_digit_value('F'), 15);
    EXPECT_EQ(hex_digit_value('g'), -1);
}

using Formatter = std::string (*)(uint64_t, unsigned);

template <char* (*F)(char*, uint64_t, unsigned)> std::string fmt(uint64_t v, unsigned bits) {
    char buf[80];
    return std::string(buf, F(buf, v, bits));
}

TEST(NumberText, FixedWidthForms) {
    struct Case {
        Formatter f;
        uint64_t value;
        unsigned bits;
        const char* text;
    };
    // The digit count is the bit count divided by the bits per digit, rounded up, so 64 bits take
    // 22 octal digits. Higher digits are dropped: 0x123 in 8 bits becomes 0x23.
    const Case cases[] = {
        {fmt<format_hex>, 0x1f, 12, "0x01f"},
        {fmt<format_hex>, 0xdeadbeef, 32, "0xdeadbeef"},
        {fmt<format_hex>, 0x123, 8, "0x23"},
        {fmt<format_hex>, ~uint64_t{0}, 64, "0xffffffffffffffff"},
        {fmt<format_binary>, 5, 4, "0b0101"},
        {fmt<format_binary>, ~uint64_t{0}, 1, "0b1"},
        {fmt<format_octal>, 8, 8, "0o010"},
        {fmt<format_octal>, ~uint64_t{0}, 64, "0o1777777777777777777777"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.f(c.value, c.bits), c.text);
    EXPECT_EQ(fmt<format_hex>(0, 32).size(), 10u);
    EXPECT_EQ(fmt<format_hex>(1, 64).size(), 18u);
}

TEST(NumberText, ShortForms) {
    char buf[32];
    EXPECT_EQ(std::string(buf, format_hex_short(buf, 0)), "0");
    EXPECT_EQ(std::string(buf, format_hex_short(buf, 0x1a0)), "0x1a0");
    EXPECT_EQ(std::string(buf, format_decimal(buf, 0)), "0");
    EXPECT_EQ(std::string(buf, format_decimal(buf, ~uint64_t{0})), "18446744073709551615");
}

} // namespace
