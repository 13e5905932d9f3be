// Find, find-next and its direction, and the searches for tagged lines.

#include <string>

#include "browse/panel_state.h"
#include "panel_screen_fixture.h"
#include "tui/key_codes.h"

namespace {

using PanelFindTest = PanelScreenTest;

// Drives the search keys and checks where the current line ends up. A find key asks for a pattern
// and a direction, and both go into panel_state() once the questions are answered; find-next
// reuses them, and the backslash key flips the direction. A search starts beside the current line,
// does not wrap at the ends, and leaves the current line alone if it fails. The tag searches walk
// the same way but need no pattern.
TEST_F(PanelFindTest, FindAsksThePatternAndTheDirection) {
    start();
    auto p = numbered(30);
    EXPECT_EQ(press(*p, '/', "5\r\r"), 1);
    EXPECT_EQ(p->current(), 5);
    EXPECT_EQ(status(), "found pattern ok");
    EXPECT_EQ(press(*p, 'n'), 1);
    EXPECT_EQ(p->current(), 15);
    EXPECT_EQ(press(*p, key_f(10)), 1);
    EXPECT_EQ(p->current(), 25);
    EXPECT_EQ(press(*p, 'n'), 1);
    EXPECT_EQ(status(), "not found pattern");
    EXPECT_EQ(p->current(), 25);

    EXPECT_EQ(press(*p, '\\'), 1);
    EXPECT_EQ(status(), "next 'find-next' will scan backwards");
    EXPECT_EQ(press(*p, 'n'), 1);
    EXPECT_EQ(p->current(), 15);
    EXPECT_EQ(press(*p, '\\'), 1);
    EXPECT_EQ(status(), "next 'find-next' will scan forwards");

    // Backwards from the start of the answer "no".
    EXPECT_EQ(press(*p, 'f', "1\rn\r"), 1);
    EXPECT_EQ(p->current(), 14);
    EXPECT_FALSE(panel_state().find_forwards);
    // Enter at the direction means forwards, even though the search before went backwards.
    EXPECT_EQ(press(*p, key_f(9), "2\r\r"), 1);
    EXPECT_EQ(p->current(), 20);
}

TEST_F(PanelFindTest, WithoutAPatternOrALine) {
    start();
    auto p = numbered(3);
    EXPECT_EQ(press(*p, 'n'), 1);
    EXPECT_EQ(status(), "no previous search");
    EXPECT_EQ(press(*p, '\\'), 1);
    EXPECT_EQ(status(), "no previous search");

    auto empty = with_lines({});
    EXPECT_EQ(press(*empty, '/', "x\r\r"), 1);
    EXPECT_EQ(status(), "not found pattern");
    // The failed search has still stored its pattern, so this reports "not found" and not "no
    // previous search".
    EXPECT_EQ(press(*empty, 'n'), 1);
    EXPECT_EQ(status(), "not found pattern");
    EXPECT_EQ(press(*empty, key_ctrl_mod | key_end), 1);
    EXPECT_EQ(status(), "not found tag");
}

TEST_F(PanelFindTest, AbandonedPromptsChangeNothing) {
    start();
    auto p = numbered(30);
    EXPECT_EQ(press(*p, '/', "7\r\r"), 1);
    ASSERT_EQ(p->current(), 7);
    type_esc();
    EXPECT_EQ(press(*p, '/'), 1);
    EXPECT_EQ(status(), "aborted");
    EXPECT_STREQ(panel_state().find_pattern.text(), "7");
    // Answers the pattern and then gives up at the direction. The stored pattern must remain 7,
    // since half an answer does not count.
    term->input.type("2\r");
    type_esc();
    EXPECT_EQ(press(*p, '/'), 1);
    EXPECT_EQ(status(), "aborted");
    EXPECT_STREQ(panel_state().find_pattern.text(), "7");
    EXPECT_TRUE(panel_state().find_forwards);
    EXPECT_EQ(p->current(), 7);

    // A bad expression keeps the earlier pattern.
    settings().ere_search = true;
    EXPECT_EQ(press(*p, '/', "(\r"), 1);
    EXPECT_EQ(status().rfind("bad ERE: ", 0), 0u) << status();
    EXPECT_STREQ(panel_state().find_pattern.text(), "7");
    EXPECT_EQ(p->current(), 7);
}

TEST_F(PanelFindTest, EscStopsTheSearchWhereItWas) {
    start();
    auto p = numbered(100);
    EXPECT_EQ(press(*p, '/', "1\r\r"), 1);
    ASSERT_EQ(p->current(), 1);
    // The first key typed before the search is dropped; the Esc stops it.
    term->input.type("x");
    type_esc();
    EXPECT_EQ(press(*p, 'n'), 1);
    EXPECT_EQ(status(), "interrupted");
    EXPECT_EQ(p->current(), 1);
}

TEST_F(PanelFindTest, SearchesALargePanelAndShowsTheFoundLine) {
    start();
    auto p = numbered(65536);
    EXPECT_EQ(press(*p, '/', "65535\r\r"), 1);
    EXPECT_EQ(p->current(), 65535);
    // The found line is put on the last of the 21 rows: 65535 - 20 = 65515 is the new top.
    EXPECT_EQ(p->top(), 65535 - 20);
    EXPECT_EQ(trimmed(23), "65535");
    EXPECT_EQ(press(*p, '/', "^0$\r\r"), 1); // not ERE: no line holds it
    EXPECT_EQ(status(), "not found pattern");
    settings().ere_search = true;
    // The failed search left the panel on its last line, so going backwards crosses all the other
    // lines before it reaches 0.
    EXPECT_EQ(press(*p, '/', "^0$\rn\r"), 1);
    EXPECT_EQ(p->current(), 0);
    EXPECT_EQ(status(), "found pattern ok");
}

TEST_F(PanelFindTest, TaggedLinesBothWays) {
    start();
    auto p = numbered(30);
    p->lines.nth(3)->tagged = 1;
    p->lines.nth(25)->tagged = 1;
    EXPECT_EQ(press(*p, key_ctrl_mod | key_end), 1);
    EXPECT_EQ(p->current(), 3);
    EXPECT_EQ(status(), "found tag ok");
    EXPECT_EQ(press(*p, key_alt | key_end), 1);
    EXPECT_EQ(p->current(), 25);
    // 25 is below the first view of 0 to 20, so the top becomes 25 - 20 = 5.
    EXPECT_EQ(p->top(), 5);
    EXPECT_EQ(press(*p, key_alt | key_end), 1);
    EXPECT_EQ(status(), "not found tag");
    EXPECT_EQ(press(*p, key_ctrl_mod | key_home), 1);
    EXPECT_EQ(p->current(), 3);
    EXPECT_EQ(press(*p, key_alt | key_home), 1);
    EXPECT_EQ(status(), "not found tag");
    EXPECT_EQ(p->current(), 3);
}

} // namespace
