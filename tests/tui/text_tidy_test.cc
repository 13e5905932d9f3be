/*
 * Checks lower-casing in place and trimmed copying, including blank, empty and over-long text.
 */
#include "tui/text_tidy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(TextTidy, LowerCase) {
    // The last byte lies outside ASCII and must stay unchanged.
    char text[] = "AbC-XyZ_09\xc4";
    lower_case(text);
    EXPECT_STREQ(text, "abc-xyz_09\xc4");
}

TEST(TextTidy, TrimCopy) {
    const struct {
        const char* text;
        int max;
        const char* copy;
    } cases[] = {
        {"  name  ", 20, "name"}, {"name", 20, "name"}, {"   ", 20, " "},
        {" ", 20, " "},           {"", 20, ""},         {"  a b  ", 20, "a b"},
        {"  abcdef", 3, "abc"},   {"abc", 0, ""},       {"\tx ", 20, "\tx"},
    };
    for (const auto& c : cases) {
        char dest[32];
        // Filled with z so that a missing terminator makes the comparison fail.
        std::memset(dest, 'z', sizeof dest);
        trim_copy(dest, c.text, c.max);
        EXPECT_STREQ(dest, c.copy) << '"' << c.text << '"';
    }
}
