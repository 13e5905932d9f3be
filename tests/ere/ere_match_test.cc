// Overall matches by feature: (pattern, compile flags, text, expected).
#include "ere_test_util.h"

#include <gtest/gtest.h>

namespace {

// Runs tables of patterns over texts and compares the span of the match, written as text with an
// exclusive end, with the expected string. A table goes through run_table to match(), which
// compiles the pattern afresh for the row, searches once and formats the result; a pattern that
// does not compile gives "error N", so it cannot pass for "-". Compile flags stand in the row,
// while search flags hold for a whole table: 0 for the longest match, 1 for the shortest, 2 to
// stop at an accepting state. No captures are requested, so the tables check overall spans alone.
struct Case {
    const char* pattern;
    int cflags;
    const char* text;
    const char* expected; // "(start,end)" or "-"
};

// A mismatch does not end the loop, and the streamed pattern and text tell which row failed, since
// the reported line is the same for the whole table.
void run_table(const Case* cases, std::size_t count, int sflags = 0) {
    for (std::size_t i = 0; i < count; ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(match(c.pattern, c.text, c.cflags, sflags), c.expected)
            << "pattern '" << c.pattern << "' text '" << c.text << "'";
    }
}

// Takes N from the array, so the count cannot drift from the table. In run_table(cases, 2) the int
// fits sflags exactly, whereas the pointer overload would have to convert it to std::size_t, so
// the 2 is read as flags. A second argument of type std::size_t would select the other overload
// and be taken as a count.
template <std::size_t N> void run_table(const Case (&cases)[N], int sflags = 0) {
    run_table(cases, N, sflags);
}

TEST(EreMatch, LiteralsAndStrings) {
    const Case cases[] = {
        {"abc", 0, "xxabcxx", "(2,5)"},
        {"abc*", 0, "ab", "(0,2)"}, // the star applies to c alone
        {"abc*", 0, "abc", "(0,3)"},
        {"abc*", 0, "abcc", "(0,4)"},
        {"abcd+", 0, "abcddd", "(0,6)"},
        {"abcd?e", 0, "abce", "(0,4)"},
        {"ab", 0, "b", "-"},
        {"<a>", 0, "x<a>", "(1,4)"}, // < and > are literal and end runs
        {"a.c", 0, "abc", "(0,3)"},
        {".", 0, "", "-"},
        {"", 0, "abc", "(0,0)"},
        {"xyz", 0, "xy", "-"},
    };
    run_table(cases);
}

TEST(EreMatch, LongRunsOfCharacters) {
    std::string run(300, 'k');
    // The x shifts the run by one: 300 characters from 1 end at 301. The next text is one k short.
    // With a star on the last k alone, 299 fixed ones suffice and the starred one matches nothing.
    EXPECT_EQ(match(run, "x" + run), "(1,301)");
    EXPECT_EQ(match(run, run.substr(1)), "-");
    EXPECT_EQ(match(run + "*", run.substr(1)), "(0,299)");
}

// \x takes one or two hex digits, so \x4g is the byte 4 and then g; with no digit after it, it is
// the letter x. \b is the backspace here, not a word edge, and a backslash at the very end stands
// for itself.
TEST(EreMatch, Escapes) {
    const Case cases[] = {
        {"\\x41", 0, "zA", "(1,2)"},    {"\\x4", 0, "\x04", "(0,1)"},
        {"\\x4g", 0, "\x04g", "(0,2)"}, {"\\xg", 0, "xg", "(0,2)"},
        {"\\t", 0, "a\tb", "(1,2)"},    {"\\n\\r\\f", 0, "\n\r\f", "(0,3)"},
        {"\\e", 0, "\x1b", "(0,1)"},    {"\\b", 0, "\b", "(0,1)"},
        {"\\.", 0, "a.", "(1,2)"},      {"\\*", 0, "a*", "(1,2)"},
        {"\\q", 0, "q", "(0,1)"},       {"a\\", 0, "a\\", "(0,2)"},
        {"\\x00", 0, "a", "-"}, // the NUL never matches
    };
    run_table(cases);
}

// ~ negates the one character or escape after it, even a parenthesis, and a repetition covers the
// negation: ~x+ takes "ab" out of "xabx". With nothing after it, ~ is literal. It needs a real
// character, so it fails at the end of the text.
TEST(EreMatch, NegatedCharacter) {
    const Case cases[] = {
        {"~x", 0, "xxy", "(2,3)"},   {"~x", 0, "x", "-"},         {"~x", 0, "", "-"},
        {"a~", 0, "a~", "(0,2)"},    {"~\\t", 0, "\tb", "(1,2)"}, {"~(", 0, "(a", "(1,2)"},
        {"~x+", 0, "xabx", "(1,3)"}, {"~a", 1, "a", "-"},
    };
    run_table(cases);
}

// A ] closes the set even in first place, unlike in POSIX: [] is the empty set and matches
// nothing, so []a cannot match either, and [^] is any character. A literal ] or - is written with
// a backslash.
TEST(EreMatch, BracketExpressions) {
    const Case cases[] = {
        {"[abc]+", 0, "xcabd", "(1,4)"},
        {"[a-c]+", 0, "dcab", "(1,4)"},
        {"[^a]", 0, "aab", "(2,3)"},
        {"[^a]", 0, "a", "-"}, // not the NUL at the end
        {"[]", 0, "abc", "-"},
        {"[]a", 0, "a", "-"},
        {"[^]", 0, "a", "(0,1)"},
        {"[^]", 0, "", "-"},
        {"[\\-a]+", 0, "x-a-", "(1,4)"},
        {"[\\]]", 0, "a]", "(1,2)"},
        {"[a^]+", 0, "^a", "(0,2)"},
        {"[\\x41-\\x43]+", 0, "ABCD", "(0,3)"},
        {"[c-a]", 0, "abc", "(2,3)"}, // a range running backwards adds nothing
        {"[[:digit:]]+", 0, "ab123c", "(2,5)"},
        {"[[:alpha:]]+", 0, "12abC3", "(2,5)"},
        {"[[:alnum:]]+", 0, "-a1-", "(1,3)"},
        {"[[:blank:]]+", 0, "a \tb", "(1,3)"},
        {"[[:space:]]+", 0, "a\n\v b", "(1,4)"},
        {"[[:upper:]]+", 0, "abCDe", "(2,4)"},
        {"[[:lower:]]+", 0, "ABcdE", "(2,4)"},
        {"[[:punct:]]+", 0, "a!-b", "(1,3)"},
        {"[[:print:]]+", 0, "\x01 a\x7f", "(1,3)"},
        {"[[:cntrl:]]+", 0, "a\x01\x7f", "(1,3)"},
        {"[[:xdigit:]]+", 0, "xaF9g", "(1,4)"},
        {"[^[:digit:]]+", 0, "12ab3", "(2,4)"},
        {"[[:digit:]a]+", 0, "xa1", "(1,3)"},
        {"[\\xe9]", 0, "caf\xe9", "(3,4)"},
    };
    run_table(cases);
}

// The negated classes also need a character to consume, so \D fails on the empty text instead of
// matching its terminator.
TEST(EreMatch, Classes) {
    const Case cases[] = {
        {"\\w+", 0, "  a_1 ", "(2,5)"},
        {"\\W+", 0, "ab, c", "(2,4)"},
        {"\\d+", 0, "ab12", "(2,4)"},
        {"\\D+", 0, "12ab", "(2,4)"},
        {"\\s+", 0, "a \t\nb", "(1,4)"},
        {"\\S+", 0, "  ab ", "(2,4)"},
        {"\\W", 0, "a", "-"},
        {"\\D", 0, "", "-"},
        {"\\S", 0, " ", "-"},
        {"[\\w]", 0, "aw", "(1,2)"}, // inside brackets \w is the letter
    };
    run_table(cases);
}

// ^ and $ stay anchors in the middle of a pattern, which is why a^b does not match even the text
// "a^b".
TEST(EreMatch, Anchors) {
    const Case cases[] = {
        {"^ab", 0, "ab", "(0,2)"}, {"^ab", 0, "cab", "-"},        {"ab$", 0, "abab", "(2,4)"},
        {"a^b", 0, "a^b", "-"},    {"a$b", 0, "a$b", "-"},        {"(^|x)a", 0, "xa", "(0,2)"},
        {"\\`ab", 0, "cab", "-"},  {"ab\\'", 0, "abab", "(2,4)"}, {"^$", 0, "", "(0,0)"},
        {"$", 0, "abc", "(3,3)"},  {"x*$", 0, "abxx", "(2,4)"},
    };
    run_table(cases);
}

// \y holds at either edge of a word and \B where there is no edge. In "oo foo" position 0 is an
// edge, so \Boo first fits at 4, after the f. A lone "a" has edges at 0 and 1, which leaves \B no
// place.
TEST(EreMatch, WordAnchors) {
    const Case cases[] = {
        {"\\<foo", 0, "afoo foo", "(5,8)"},
        {"foo\\>", 0, "foox foo", "(5,8)"},
        {"\\<foo\\>", 0, "foo", "(0,3)"},
        {"\\Boo", 0, "oo foo", "(4,6)"},
        {"\\yb", 0, "ab b", "(3,4)"},
        {"a\\y", 0, "aa a", "(1,2)"},
        {"\\<", 0, "  ", "-"},
        {"\\>", 0, "ab", "(2,2)"},
        {"\\B", 0, "a", "-"},
        {"\\y", 0, "", "-"},
    };
    run_table(cases);
}

// The leftmost match wins before length counts: a* on "baaa" is the empty match at 0, not the
// three a's at 1. The ? in a+? makes a+ optional and does not ask for a short match. The last
// three rows repeat groups that match only the empty string, where the search must still come to
// an end.
TEST(EreMatch, Repetition) {
    const Case cases[] = {
        {"a*", 0, "baaa", "(0,0)"},
        {"a+", 0, "baaa", "(1,4)"},
        {"ba?c", 0, "bc", "(0,2)"},
        {"a{2}", 0, "aaaa", "(0,2)"},
        {"a{2,}", 0, "aaaa", "(0,4)"},
        {"a{2,3}", 0, "aaaa", "(0,3)"},
        {"a{0}b", 0, "ab", "(1,2)"},
        {"a{0,0}", 0, "a", "(0,0)"},
        {"a{3}", 0, "aa", "-"},
        {"a**", 0, "aa", "(0,2)"},
        {"a+?", 0, "aa", "(0,2)"},
        {"(ab){2,}", 0, "abababc", "(0,6)"},
        {"(a|b){3}c", 0, "abbac", "(1,5)"},
        {"x(a{1,2}){2}y", 0, "xaaay", "(0,5)"},
        {"(^)*a", 0, "a", "(0,1)"},
        {"(\\<)+a", 0, "a", "(0,1)"},
        {"()*a", 0, "ba", "(1,2)"},
    };
    run_table(cases);
}

// The longest total wins, not the first alternative that fits: on "abcd", a with bcd gives 4
// characters while ab with c gives 3.
TEST(EreMatch, AlternationAndGroups) {
    const Case cases[] = {
        {"a|b", 0, "cb", "(1,2)"},
        {"ab|cd|ef", 0, "xxef", "(2,4)"},
        {"a|", 0, "b", "(0,0)"},
        {"()", 0, "a", "(0,0)"},
        {"(a|ab)(c|bcd)", 0, "abcd", "(0,4)"},
        {"((a)|b)+", 0, "abab", "(0,4)"},
        {"(a(b(c)))", 0, "abc", "(0,3)"},
        {"(a|aa)*b", 0, "aaaab", "(0,5)"},
    };
    run_table(cases);
}

// In "aaba" a start at 0 would have to capture "aa" to reach the b, and only one a follows it;
// from 1 the capture "a" is found again, giving (1,4). A reference to a group that does not exist
// fails, and a starred reference to an empty capture must not loop.
TEST(EreMatch, BackReferences) {
    const Case cases[] = {
        {"(a)\\1", 0, "aa", "(0,2)"},
        {"(a)\\1", 0, "ab", "-"},
        {"\\1", 0, "a", "-"},
        {"(a+)b\\1", 0, "aaba", "(1,4)"},
        {"(a|b)\\1", 0, "abba", "(1,3)"},
        {"(a)(b)\\2\\1", 0, "abba", "(0,4)"},
        // Inside a group a back-reference counts the captures of that group.
        {"((a)\\1)", 0, "aa", "(0,2)"},
        {"(a)(\\1)", 0, "aa", "-"},
        {"()\\1*", 0, "a", "(0,0)"},
        {"(a*)\\1", 0, "aaaa", "(0,4)"},
    };
    run_table(cases);
}

// The texts for flag 1 are already in lower case, so the rows show capitals of the pattern being
// folded. Z-a spans Z, the signs between the cases and a; with Z folded to z it takes both
// characters of "z_".
TEST(EreMatch, CaseInsensitiveOnLowerCasedText) {
    const Case cases[] = {
        {"[A-Z]+", 1, "hello", "(0,5)"},  {"HeLLo", 1, "say hello", "(4,9)"},
        {"[[:upper:]]", 1, "a", "(0,1)"}, {"\\x41", 1, "a", "(0,1)"},
        {"[^A]", 1, "ab", "(1,2)"},       {"ABC", 0, "abc", "-"},
        {"[Z-a]+", 1, "z_", "(0,2)"},
    };
    run_table(cases);
}

// Both modes keep the leftmost start and differ in the end: on "abcd" the longest is a with bcd,
// 4, and the shortest ab with c, 3.
TEST(EreMatch, LongestAndShortest) {
    const Case longest[] = {
        {"a|ab", 0, "abc", "(0,2)"},
        {"a*", 0, "aaa", "(0,3)"},
        {"(a|ab)(bcd|c)", 0, "abcd", "(0,4)"},
        {"x(a|b)*", 0, "xab", "(0,3)"},
    };
    const Case shortest[] = {
        {"a|ab", 0, "abc", "(0,1)"},    {"a*", 0, "aaa", "(0,0)"},
        {"a+", 0, "baaa", "(1,2)"},     {"(a|ab)(bcd|c)", 0, "abcd", "(0,3)"},
        {"x(a|b)*", 0, "xab", "(0,1)"}, {"(a)\\1+", 0, "aaaa", "(0,2)"},
    };
    run_table(longest, 0);
    run_table(shortest, 1);
}

// Flag bit 1 does not explore beyond an accepting state: enough to tell that
// a match exists, and where it starts. A capturing group's end marker lies
// between its inside and the accepting state, so (a*) goes on past the empty
// match that a* stops at.
TEST(EreMatch, StopAtFirstAccept) {
    const Case cases[] = {
        // Other branches still run: a|ab reaches 2 through the second one.
        {"a+", 0, "baaa", "(1,2)"},        {"a|ab", 0, "abc", "(0,2)"},
        {"ab|abcd", 0, "xabcd", "(1,5)"},  {"ab+|x", 0, "abbb", "(0,2)"},
        {"a*", 0, "aa", "(0,0)"},          {"x", 0, "ab", "-"},
        {"(a)\\1+", 0, "aaaa", "(0,2)"},   {"(a*)", 0, "aaa", "(0,3)"},
        {"([ab]*|$)", 0, "aaba", "(0,4)"}, {"((a|b)+)+", 0, "aba", "(0,3)"},
    };
    run_table(cases, 2);
    // Both bits together: the shortest mode decides, and the second branch no longer extends the
    // match to 2 as it does under bit 1 alone.
    EXPECT_EQ(match("a|ab", "abc", 0, 3), "(0,1)");
}

// Spans count from the start of the text, not from the offset. An offset equal to the length still
// allows an empty match; one beyond it finds nothing. The character before the offset still counts
// for \<, so the b at 1 in "ab b" starts no word.
TEST(EreMatch, SearchOffset) {
    EXPECT_EQ(match("a", "aXa", 0, 0, 1), "(2,3)");
    EXPECT_EQ(match("", "abc", 0, 0, 2), "(2,2)");
    EXPECT_EQ(match("", "abc", 0, 0, 3), "(3,3)");
    EXPECT_EQ(match("", "abc", 0, 0, 4), "-");
    EXPECT_EQ(match("^a", "aa", 0, 0, 1), "-"); // ^ is the start of the text, not of the search
    EXPECT_EQ(match("\\<b", "ab b", 0, 0, 1), "(3,4)");
    EXPECT_EQ(match("(a)\\1", "aaa", 0, 0, 2), "-");
}

// The minimum is a lower bound: anchors and back-references add 0, so ^\<(a)\1$ gives 1 although
// its match needs two characters. Stacked counts multiply: 3 characters times 2 times 3 are 18.
TEST(EreMatch, MinimumLength) {
    struct {
        const char* pattern;
        std::size_t min;
    } cases[] = {
        {"", 0},           {"abc", 3},         {"a|bcd", 1},
        {"(ab)+c", 3},     {"a{3,5}b", 4},     {"a*b?", 0},
        {"[ab].\\w~x", 4}, {"^\\<(a)\\1$", 1}, {"(abc){2}{3}", 18},
        {"a{0}", 0},       {"(a|bb)\\1", 1},
    };
    for (const auto& c : cases) {
        ErePtr e = compile(c.pattern);
        // Stops the test here, so that ere_min_length is not handed a null expression.
        ASSERT_TRUE(e) << c.pattern;
        EXPECT_EQ(ere_min_length(e.get()), c.min) << c.pattern;
    }
}

} // namespace
