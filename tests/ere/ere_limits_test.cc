// Patterns and texts at the sizes that would exhaust the stack or take
// exponential time in a naive depth-first matcher.
#include "ere_test_util.h"

#include <gtest/gtest.h>

namespace {

TEST(EreLimits, DeepNestingIsTooComplex) {
    int error = 0;
    EXPECT_FALSE(compile(std::string(5000, '(') + "a" + std::string(5000, ')'), 0, &error));
    EXPECT_EQ(error, 18);
    EXPECT_FALSE(compile(std::string("a").append(5000, '*'), 0, &error));
    EXPECT_EQ(error, 18);
    EXPECT_TRUE(compile(std::string(100, '(') + "a" + std::string(100, ')')));
    EXPECT_TRUE(compile(std::string("a").append(100, '+')));
}

TEST(EreLimits, WidePatternsFailOnTheirSize) {
    int error = 0;
    std::string alternatives = "a";
    for (int i = 0; i < 20000; ++i) alternatives += "|a";
    EXPECT_FALSE(compile(alternatives, 0, &error));
    EXPECT_EQ(error, 18);
    std::string optionals;
    for (int i = 0; i < 100; ++i) optionals += "a?"; // the removal of empty moves overflows
    EXPECT_FALSE(compile(optionals, 0, &error));
    EXPECT_EQ(error, 18);
}

TEST(EreLimits, PathologicalPatternsOnLongLines) {
    const std::string as(20000, 'a');
    EXPECT_EQ(match("(a|aa)*b", as), "-");
    EXPECT_EQ(match("((a*)*)*b", as), "-");
    EXPECT_EQ(match("(a|aa)*b", as + "b"), "(0,20001)");
    EXPECT_EQ(match("(a|aa)*b", as + "b", 0, 1), "(0,20001)");
    EXPECT_EQ(match("(a|a)*", as), "(0,20000)");
    EXPECT_EQ(match("(a*)*", as, 0, 1), "(0,0)");

    ErePtr e = compile("(a|aa)*c");
    EreCaptures c;
    std::size_t pos = 0, len = 0;
    EXPECT_FALSE(ere_search(e.get(), 0, as.c_str(), 0, &pos, &len, &c));
    const std::string hit = as + "c";
    ASSERT_TRUE(ere_search(e.get(), 0, hit.c_str(), 0, &pos, &len, &c));
    EXPECT_EQ(len, hit.size());
    EXPECT_EQ(c.count, 9);

    // The longest path is not the first one tried: every choice of the
    // alternation fails at the end before the last a is given back.
    ErePtr late = compile("(a|a)*ab");
    const std::string line = as + "b";
    for (int flags = 0; flags < 2; ++flags) {
        ASSERT_TRUE(ere_search(late.get(), flags, line.c_str(), 0, &pos, &len, &c));
        EXPECT_EQ(len, line.size());
        EXPECT_EQ(c.count, 9);
    }
}

TEST(EreLimits, LongPathsUseNoMachineStack) {
    const std::string as(200000, 'a');
    EXPECT_EQ(match("(a)\\1*", as), "(0,200000)");
    EXPECT_EQ(match("(a)*", as), "(0,200000)");
    EXPECT_EQ(match("a*$", as), "(0,200000)");
    ErePtr e = compile("(a)*");
    EreCaptures c;
    std::size_t pos = 0, len = 0;
    ASSERT_TRUE(ere_search(e.get(), 0, as.c_str(), 0, &pos, &len, &c));
    EXPECT_EQ(c.count, 9);
    EXPECT_EQ(c.span[8].offset, 8u);
}

TEST(EreLimits, ExponentialBackReferenceSearchesStop) {
    // Found by the fuzzer: 25 copies of a group that can match empty, each
    // with a back-reference, explored path by path. The search stops in
    // bounded time with the best match it has met.
    EXPECT_EQ(match("((\xf4?)\\1*|h)+{5}{5}", "baaaac"), "(0,0)");
    EXPECT_EQ(match("(a|aa)*c\\1", std::string(40, 'a')), "-");

    // Also found by the fuzzer: explorations that do not end within the
    // bound, in every search mode.
    const struct {
        const char* pattern;
        const char* text;
        const char* expected;
    } cases[] = {
        // Inside the group \1 has no capture to refer to: only b$ can match.
        {"(\xff\\1|)*{41}b$", "\xff\xff\xff\xff\xff\xff", "-"},
        {"(\xff\\1|)*{41}b$",
         "\xff\xff\xff\xff\xff"
         "b",
         "(5,6)"},
        {"\\2|^*{33}^", "", "(0,0)"},
        // Exhausting the positions 0 and 1 leaves steps for the empty match at 2.
        {"(/a*)*((a*)*)*((a*)*|b\\2a)*{2,}+c{0,2}$", "a[", "(2,2)"},
    };
    for (const auto& c : cases)
        for (int flags = 0; flags < 4; ++flags)
            EXPECT_EQ(match(c.pattern, c.text, 0, flags), c.expected)
                << "pattern '" << c.pattern << "' flags " << flags;
}

TEST(EreLimits, CostlyEarlyStartsStillYieldTheLeftmostMatch) {
    // Position 0 needs far more steps than a first try gets, and later
    // positions match in fewer; the later rounds still settle position 0.
    const std::string text = std::string(16, 'a') + "bac";
    for (int flags = 0; flags < 2; ++flags) {
        ErePtr e = compile("(a|aa)*b\\1|c");
        EreCaptures c;
        std::size_t pos = 9, len = 9;
        ASSERT_TRUE(ere_search(e.get(), flags, text.c_str(), 0, &pos, &len, &c));
        EXPECT_EQ(span_text(pos, pos + len), "(0,18)");
        ASSERT_GE(c.count, 1);
        EXPECT_EQ(c.span[0].offset, 0u); // the captures are those of that match
    }
}

TEST(EreLimits, OneExpressionServesManySearches) {
    ErePtr e = compile("[a-z]+[0-9]{2,4}");
    const std::string long_line = std::string(3000, 'x') + "42";
    for (int round = 0; round < 3; ++round) {
        std::size_t pos = 0, len = 0;
        ASSERT_TRUE(ere_search(e.get(), 0, long_line.c_str(), 0, &pos, &len, nullptr));
        EXPECT_EQ(pos, 0u);
        EXPECT_EQ(len, 3002u);
        ASSERT_TRUE(ere_search(e.get(), 0, "ab 7 cd123", 0, &pos, &len, nullptr));
        EXPECT_EQ(pos, 5u);
        EXPECT_EQ(len, 5u);
        EXPECT_FALSE(ere_search(e.get(), 0, "12 ab", 0, &pos, &len, nullptr));
    }
}

} // namespace
