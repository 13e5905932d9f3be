/*
 * Checks a search pattern that is typed at a prompt, in plain or regular expression form, and then
 * matched against text. The search settings are set before give(), which shows the mode in its
 * prompt and returns 1 for an accepted pattern or 0 for a refused or aborted one. After a 0 the
 * earlier pattern stays in force. Each test has its own pattern, but needs start() before the
 * first prompt.
 */
#include "screen_fixture.h"

#include "ere/ere.h"
#include "tui/search_pattern.h"

#include <stdexcept>
#include <string>

namespace {
class SearchPatternTest : public ScreenTest {
  protected:
    int give(const std::string& typed) {
        term->input.type(typed);
        return pattern.give("find");
    }
    // start-end of the first match, or "none".
    std::string found(const char* text) const {
        // Neither 99 is a position in the texts used, so a match that left one unset would show
        // up.
        std::size_t start = 99, end = 99;
        if (!pattern.find(text, start, end)) return "none";
        return std::to_string(start) + "-" + std::to_string(end);
    }
    SearchPattern pattern;
};
} // namespace

TEST_F(SearchPatternTest, StartsUnset) {
    EXPECT_FALSE(pattern.is_set());
    EXPECT_FALSE(pattern.has_ere());
}

TEST_F(SearchPatternTest, PromptNamesTheSearchMode) {
    start();
    const struct {
        bool ere, case_sensitive;
        const char* prompt;
    } cases[] = {
        {false, true, "find: "},
        {true, true, "find ERE: "},
        {false, false, "find I: "},
        {true, false, "find ERE I: "},
    };
    for (const auto& c : cases) {
        settings().ere_search = c.ere;
        settings().case_sensitive = c.case_sensitive;
        // There is no Enter, so the script runs dry and throws while the prompt and the x are
        // still on row 2.
        EXPECT_THROW(give("x"), std::runtime_error);
        EXPECT_EQ(trimmed(2), std::string(c.prompt) + "x");
        screen_stop();
        start();
    }
}

TEST_F(SearchPatternTest, PlainPatternWithAndWithoutCase) {
    start();
    settings().case_sensitive = false;
    EXPECT_EQ(give("ABC\r"), 1);
    // Without case a plain pattern is stored in lower case.
    EXPECT_STREQ(pattern.text(), "abc");
    EXPECT_FALSE(pattern.case_sensitive());
    EXPECT_FALSE(pattern.has_ere());
    EXPECT_TRUE(pattern.matches("xAbCx"));
    // The end is one past the last matched character: three characters from position 1 give 1-4.
    EXPECT_EQ(found("xAbCx"), "1-4");
    settings().case_sensitive = true;
    EXPECT_EQ(give("ABC\r"), 1);
    EXPECT_STREQ(pattern.text(), "ABC");
    EXPECT_FALSE(pattern.matches("xAbCx"));
    EXPECT_EQ(found("aABCABC"), "1-4");
    // Enter alone sets an empty pattern, which matches at the start of every text, even an empty
    // one.
    EXPECT_EQ(give("\r"), 1);
    EXPECT_EQ(found("anything"), "0-0");
    EXPECT_TRUE(pattern.matches(""));
}

TEST_F(SearchPatternTest, RegularExpressions) {
    start();
    settings().ere_search = true;
    EXPECT_EQ(give("a+b\r"), 1);
    EXPECT_TRUE(pattern.has_ere());
    EXPECT_STREQ(pattern.text(), "a+b");
    // The match starts at the first a and takes all three, then the b: positions 2 to 5.
    EXPECT_EQ(found("xxaaab"), "2-6");
    EXPECT_TRUE(pattern.matches("ab"));
    EXPECT_FALSE(pattern.matches("AB"));
    settings().case_sensitive = false;
    EXPECT_EQ(give("A[B-C]+\r"), 1);
    EXPECT_STREQ(pattern.text(), "A[B-C]+") << "an expression is kept as typed";
    EXPECT_EQ(found("xaBcBd"), "1-5");
    EXPECT_TRUE(pattern.matches("AC"));
    settings().ere_search = false;
    EXPECT_EQ(give("Q\r"), 1);
    EXPECT_FALSE(pattern.has_ere()) << "a plain pattern releases the expression";
}

TEST_F(SearchPatternTest, BadExpressionKeepsTheOldPattern) {
    start();
    settings().ere_search = true;
    EXPECT_EQ(give("b+\r"), 1);
    int error = 0;
    // Compiles the same text directly to get the error number whose message the prompt should
    // show.
    EXPECT_EQ(ere_compile("(ab", 0, &error), nullptr);
    EXPECT_EQ(give("(ab\r"), 0);
    EXPECT_EQ(trimmed(2), std::string("bad ERE: ") + ere_message(error));
    EXPECT_STREQ(pattern.text(), "b+");
    EXPECT_EQ(found("abbc"), "1-3");
}

TEST_F(SearchPatternTest, EscAbortsAndKeepsTheOldPattern) {
    start();
    EXPECT_EQ(give("old\r"), 1);
    term->input.type("new\x1b");
    term->input.pause(1500);
    // Called directly because give() of the fixture has no room for the pause that makes Esc a
    // single key.
    EXPECT_EQ(pattern.give("find"), 0);
    EXPECT_EQ(trimmed(2), "aborted");
    EXPECT_STREQ(pattern.text(), "old");
    EXPECT_TRUE(pattern.is_set());
}

TEST_F(SearchPatternTest, UnsetReleasesTheExpression) {
    start();
    settings().ere_search = true;
    EXPECT_EQ(give("x\r"), 1);
    pattern.unset();
    EXPECT_FALSE(pattern.is_set());
    EXPECT_FALSE(pattern.has_ere());
}

TEST_F(SearchPatternTest, PatternsStopAtOneHundredCharacters) {
    start();
    // The 20 extra characters are dropped, and Enter still accepts the pattern.
    EXPECT_EQ(give(std::string(120, 'p') + "\r"), 1);
    EXPECT_EQ(std::string(pattern.text()), std::string(100, 'p'));
}
