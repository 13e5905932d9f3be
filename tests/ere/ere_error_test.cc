// Compilation errors: one code per fault, the first fault found wins.
#include "ere_test_util.h"

#include <gtest/gtest.h>

namespace {

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

TEST(EreError, CodesOfBadPatterns) {
    // Where a pattern has two faults, the one met first from the left decides: "(a{,3}" reports
    // the bad minimum, 13, and not the open group, 2. Counts too large for 32 bits are still
    // compared with each other, so a minimum of 30000000000 above a maximum of 20000000000 gives
    // 16. Twenty-one captured groups are one too many, and so are 251 single characters.
    const struct {
        std::string pattern;
        int code;
    } cases[] = {
        {"(a", 2},
        {"((a)", 2},
        {"[-a]", 3},
        {"[[:digit:]-a]", 3},
        {"[a-c-e]", 3},
        {"[a-]", 4},
        {"[a-", 4},
        {"[abc", 5},
        {"[", 5},
        {"[^", 5},
        {"[[:alpha:]", 5},
        {"[[:alpha", 5},
        {"]", 6},
        {"a|]", 6},
        {")", 7},
        {"a)", 7},
        {"(a))", 7},
        {"?", 8},
        {"a|?", 8},
        {"+", 9},
        {"(+a)", 9},
        {"*", 10},
        {"a|*", 10},
        {"(*)", 10},
        {"{", 11},
        {"a|{1}", 11},
        {"}", 12},
        {"a}", 12},
        {"a{,3}", 13},
        {"a{}", 13},
        {"a{x}", 13},
        {"a{", 13},
        {"a{2,x}", 14},
        {"a{2,", 14},
        {"a{2", 15},
        {"a{2,3", 15},
        {"a{2x}", 15},
        {"a{3,2}", 16},
        {"a{30000000000,20000000000}", 16}, // beyond any count kept
        {"[[.a.]]", 19},
        {"[[=a=]]", 20},
        {"[[:foo:]]", 21},
        {"[[:graph:]]", 21},
        {"(a{,3}", 13},
        {"[a-](", 4},
        {repeat("()", 21), 17},
        // A group holding a back-reference keeps the captures of its groups.
        {std::string("(").append(repeat("()", 20)).append("\\1)"), 17},
        {repeat(".", 251), 18},
        {".{250}", 18},
    };
    for (const auto& c : cases) {
        // Starting from -1, which is no valid code, reveals a compile that fails without storing
        // its error.
        int error = -1;
        ErePtr e = compile(c.pattern, 0, &error);
        EXPECT_FALSE(e) << c.pattern;
        EXPECT_EQ(error, c.code) << c.pattern;
    }
}

TEST(EreError, PatternsJustInsideTheLimits) {
    // Each limit is approached from below: 20 captured groups and 250 single characters pass. A
    // counted repetition reaches its limit one sooner, since .{249} compiles and .{250} doesn't.
    const std::string cases[] = {
        repeat("()", 20),
        std::string("(")
            .append(repeat("()", 30))
            .append(")"), // groups inside a group without back-reference do not count
        repeat(".", 250),
        ".{249}",
        "a{0}",
        std::string("(").append(repeat(".", 300)).append("){0}"), // never built
    };
    for (const std::string& pattern : cases) {
        int error = -1;
        EXPECT_TRUE(compile(pattern, 0, &error)) << pattern;
        // Success has to store 0 over the -1, so callers can rely on the code without testing the
        // result.
        EXPECT_EQ(error, 0) << pattern;
    }
}

TEST(EreError, Messages) {
    // The index in this array is the error code, so the order is part of the check: entry 2 is the
    // text for an unclosed group.
    const char* messages[] = {
        "no error",
        "out of memory",
        "unfinished sub-expression",
        "unexpected range specifier '-'",
        "unfinished range specification",
        "unfinished character class",
        "unexpected ']'",
        "unexpected ')'",
        "unexpected '?'",
        "unexpected '+'",
        "unexpected '*'",
        "unexpected '{'",
        "unexpected '}'",
        "bad minimum in counted repetition",
        "bad maximum in counted repetition",
        "unfinished counted repetition",
        "bad counted repetition",
        "too many sub-expressions",
        "too complex",
        "POSIX collating symbols not supported",
        "POSIX equivalence classes not supported",
        "bad POSIX character class",
    };
    for (int code = 0; code < 22; ++code) EXPECT_STREQ(ere_message(code), messages[code]);
    // The codes end at 21; numbers beyond either end get a fixed text instead of indexing the
    // table.
    EXPECT_STREQ(ere_message(22), "unknown error");
    EXPECT_STREQ(ere_message(-1), "unknown error");
}

TEST(EreError, NullArgumentsAreHarmless) {
    // A null pattern or a null text counts as no match, so the result of a failed compile can be
    // passed on.
    EXPECT_FALSE(ere_search(nullptr, 0, "a", 0, nullptr, nullptr, nullptr));
    ErePtr e = compile("a");
    EXPECT_FALSE(ere_search(e.get(), 0, nullptr, 0, nullptr, nullptr, nullptr));
    // All three outputs are optional when just the yes or no answer is wanted.
    EXPECT_TRUE(ere_search(e.get(), 0, "a", 0, nullptr, nullptr, nullptr));
    // The error pointer may be null too; the null result is then the sole sign of failure.
    ErePtr none(ere_compile("(", 0, nullptr));
    EXPECT_FALSE(none);
    ere_release(nullptr);
}

} // namespace
