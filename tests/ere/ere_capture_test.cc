// Captures of the reported match: the top-level groups, in the order they end.
#include "ere_test_util.h"

#include <gtest/gtest.h>

namespace {

// "count:(start,end)..." or "-" when there is no match.
std::string captures(const std::string& pattern, const std::string& text, int sflags = 0) {
    ErePtr e = compile(pattern);
    if (!e) return "error";
    EreCaptures c{};
    // An impossible count shows whether a failed search really sets it to zero.
    c.count = -1;
    std::size_t pos = 0, len = 0;
    if (!ere_search(e.get(), sflags, text.c_str(), 0, &pos, &len, &c))
        return c.count == 0 ? "-" : "count not cleared";
    std::string out = std::to_string(c.count) + ":";
    // Spans hold a start and a length; they are printed as start and end, so offset 1 with length
    // 2 reads (1,3).
    for (int i = 0; i < c.count; ++i)
        out += span_text(c.span[i].offset, c.span[i].offset + c.span[i].length);
    return out;
}

TEST(EreCapture, Table) {
    // Bit 1 of the flags asks for the shortest match. On abcd, (a|ab)(c|bcd) normally takes a and
    // bcd for four characters, but with the bit set it takes ab and c for three. A group that took
    // no part leaves no entry, and after nine entries further passes are dropped.
    const struct {
        const char* pattern;
        int sflags;
        const char* text;
        const char* expected;
    } cases[] = {
        {"(a)(b)", 0, "xab", "2:(1,2)(2,3)"},
        {"x(a|b)y", 0, "xby", "1:(1,2)"},
        {"((a)b)", 0, "ab", "1:(0,2)"}, // the inner group is not a capture
        {"(a)|b", 0, "b", "0:"},
        {"(a)*", 0, "aaa", "3:(0,1)(1,2)(2,3)"}, // every pass through a group counts
        {"(a)*", 0, "aaaaaaaaaaaa", "9:(0,1)(1,2)(2,3)(3,4)(4,5)(5,6)(6,7)(7,8)(8,9)"},
        {"(a+)(b+)?", 0, "aab", "2:(0,2)(2,3)"},
        {"(a+)", 1, "aaa", "1:(0,1)"},
        {"(a|ab)(c|bcd)", 0, "abcd", "2:(0,1)(1,4)"},
        {"(a|ab)(c|bcd)", 1, "abcd", "2:(0,2)(2,3)"},
        {"(a)\\1", 0, "aa", "1:(0,1)"},
        {"((a)\\1)", 0, "aa", "1:(0,2)"},
        {"(a*)b", 0, "aab", "1:(0,2)"},
        {"()", 0, "", "1:(0,0)"},
        {"(a)", 0, "b", "-"},
        {"(a)b|ac", 2, "ab", "1:(0,1)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(captures(c.pattern, c.text, c.sflags), c.expected)
            << "pattern '" << c.pattern << "' text '" << c.text << "'";
}

TEST(EreCapture, SameMatchWithAndWithoutCaptures) {
    // Two of these repeat a group that can match nothing, where a loop could go on without
    // advancing.
    const char* patterns[] = {"(a|ab)(c|bcd)(d*)", "(a*)+(b)", "((a)|b)*c", "(x?)*y"};
    const char* texts[] = {"abcd", "aabbc", "ababc", "xxy", "zz"};
    for (const char* p : patterns) {
        ErePtr e = compile(p);
        ASSERT_TRUE(e);
        for (const char* t : texts) {
            for (int flags = 0; flags < 4; ++flags) {
                // The two searches start from different values, so outputs that a successful
                // search left unwritten would show up as a difference.
                std::size_t p1 = 9, l1 = 9, p2 = 8, l2 = 8;
                EreCaptures c;
                bool f1 = ere_search(e.get(), flags, t, 0, &p1, &l1, nullptr);
                bool f2 = ere_search(e.get(), flags, t, 0, &p2, &l2, &c);
                EXPECT_EQ(f1, f2) << p << " " << t;
                // Positions are compared only when both searches matched; a disagreement about
                // that has been reported just above.
                if (f1 && f2) {
                    EXPECT_EQ(p1, p2) << p << " " << t;
                    EXPECT_EQ(l1, l2) << p << " " << t;
                }
            }
        }
    }
}

} // namespace
