// The movement, scrolling and toggle keys of every panel, through
// handle_key on a 80 x 24 screen (21 rows of lines).

#include <string>

#include "base/settings.h"
#include "browse/panel_state.h"
#include "panel_screen_fixture.h"
#include "tui/key_codes.h"

namespace {

using PanelKeysTest = PanelScreenTest;

// Checks the keys that a panel handles itself, mostly by tables of a state before, a key and a
// state after. A case builds a fresh panel where the position matters, brings it to the starting
// state, sends the key with press() and compares the current line, the top or the horizontal
// scroll. Keys the panel knows return 1 even when nothing can move, and others return 0 and are
// left to the caller. The line under the cursor is offered the key before the panel's own table.
struct KeyCase {
    int key;
    int current, top;         // before
    int new_current, new_top; // after
};

TEST_F(PanelKeysTest, MovementKeysAndTheirOtherForms) {
    start();
    // Pages move both numbers by 21 and jumps move the current line by 5, within 0 to 99 and a top
    // of at most 79. Scrolling moves the view by one and drags the current line along when it
    // would leave: at 30 with top 10, Ctrl-W shows 9 to 29, so the current line becomes 29.
    const KeyCase cases[] = {
        {key_down, 0, 0, 1, 0},
        {key_ctrl('X'), 20, 0, 21, 1},
        {key_up, 21, 21, 20, 20},
        {key_ctrl('E'), 0, 0, 0, 0},
        {key_pgdn, 0, 0, 21, 21},
        {key_ctrl('C'), 90, 79, 99, 79},
        {key_pgup, 30, 25, 9, 4},
        {key_ctrl('R'), 3, 0, 0, 0},
        {key_home, 50, 40, 0, 0},
        {key_end, 0, 0, 99, 79},
        {key_ctrl_mod | key_pgdn, 18, 0, 23, 3},
        {key_alt | key_pgdn, 97, 79, 99, 79},
        {key_ctrl_mod | key_pgup, 12, 10, 7, 7},
        {key_alt | key_pgup, 2, 0, 0, 0},
        {key_ctrl('W'), 30, 10, 29, 9},
        {key_ctrl('W'), 5, 0, 5, 0},
        {key_ctrl('Z'), 10, 10, 11, 11},
        {key_ctrl('Z'), 99, 79, 99, 79},
    };
    for (const KeyCase& c : cases) {
        // go_end() starts from the lowest view, so setting the wanted top as current moves upwards
        // and makes it the first row; the wanted current line is then already visible and the top
        // stays.
        auto p = numbered(100);
        (void)p->go_end(21);
        (void)p->set_current(c.top, 21);
        (void)p->set_current(c.current, 21);
        ASSERT_EQ(p->top(), c.top) << key_name(c.key);
        EXPECT_EQ(press(*p, c.key), 1) << key_name(c.key);
        EXPECT_EQ(p->current(), c.new_current) << key_name(c.key);
        EXPECT_EQ(p->top(), c.new_top) << key_name(c.key);
        EXPECT_TRUE(panel_state().lines_drawn) << key_name(c.key);
    }
}

TEST_F(PanelKeysTest, HorizontalScrollingStaysWithinTheWidestLine) {
    start();
    // The steps are 8 and 40 columns, cut off at 0 and 420: 416 + 8 gives 420 and 5 - 8 gives 0.
    // The limit does not depend on the text, as these lines have one character each; with the 80
    // columns of the screen it makes 500.
    const struct {
        int key;
        int from, to;
    } cases[] = {
        {key_right, 0, 8},
        {key_ctrl('D'), 416, 420},
        {key_right, 420, 420},
        {key_left, 5, 0},
        {key_ctrl('S'), 16, 8},
        {key_ctrl('F'), 0, 40},
        {key_ctrl('F'), 400, 420},
        {key_ctrl('A'), 50, 10},
        {key_ctrl('A'), 30, 0},
        {key_ctrl_mod | key_left, 123, 0},
        {key_ctrl_mod | key_right, 0, 420},
    };
    for (const auto& c : cases) {
        auto p = numbered(3);
        p->hscroll = c.from;
        EXPECT_EQ(press(*p, c.key), 1) << key_name(c.key);
        EXPECT_EQ(p->hscroll, c.to) << key_name(c.key) << " from " << c.from;
    }
    // The different ending shows which part of the text is left: 8 columns to the right, 30 - 8 =
    // 22 of the a's remain before xyz.
    auto p = with_lines({std::string(30, 'a') + "xyz"});
    (void)press(*p, key_ctrl('F'));
    EXPECT_EQ(trimmed(3), ""); // 33 characters scrolled by 40
    p->hscroll = 0;
    (void)press(*p, key_right);
    EXPECT_EQ(trimmed(3), std::string(22, 'a') + "xyz");
}

TEST_F(PanelKeysTest, ScreenWiderThanTheLinesDoesNotScroll) {
    // 520 columns are more than the 500 that scrolling covers, so the limit would fall below zero
    // and must be held at 0.
    start(520, 24);
    auto p = numbered(3);
    (void)press(*p, key_ctrl_mod | key_right);
    (void)press(*p, key_right);
    EXPECT_EQ(p->hscroll, 0);
}

TEST_F(PanelKeysTest, TogglesShowTheNewState) {
    start();
    const struct {
        int key;
        // Pointer to member, so one loop can read whichever setting a key toggles.
        bool Settings::*flag;
        const char* on;
        const char* off;
    } cases[] = {
        {key_alt_letter('R'), &Settings::ere_search, "ERE searching enabled",
         "ERE searching disabled"},
        {key_alt_letter('I'), &Settings::case_sensitive, "case sensitivity enabled",
         "case sensitivity disabled"},
        {key_ctrl('K'), &Settings::keep_going, "keep going on error", "stop on error"},
    };
    auto p = numbered(2);
    for (const auto& c : cases) {
        // The test takes the state as it finds it and expects the opposite; the second press
        // restores it for the next case.
        const bool before = settings().*c.flag;
        EXPECT_EQ(press(*p, c.key), 1);
        EXPECT_EQ(settings().*c.flag, !before);
        EXPECT_EQ(status(), before ? c.off : c.on);
        EXPECT_EQ(press(*p, c.key), 1);
        EXPECT_EQ(settings().*c.flag, before);
        EXPECT_EQ(status(), before ? c.on : c.off);
    }
}

TEST_F(PanelKeysTest, AnEmptyPanelIgnoresMovementGotoAndRepeat) {
    start();
    auto p = with_lines({});
    const int keys[] = {key_up,
                        key_down,
                        key_pgup,
                        key_pgdn,
                        key_home,
                        key_end,
                        key_ctrl('W'),
                        key_ctrl('Z'),
                        key_ctrl_mod | key_pgdn,
                        key_right,
                        key_ctrl('F'),
                        key_ctrl_mod | key_right,
                        key_alt_letter('G'),
                        key_ctrl('L')};
    // The keys are still taken. Goto must not ask for a line number, since no answer is typed and
    // there is no line to go to.
    for (int key : keys) {
        EXPECT_EQ(press(*p, key), 1) << key_name(key);
        EXPECT_EQ(p->current(), -1) << key_name(key);
        EXPECT_EQ(p->top(), 0) << key_name(key);
        EXPECT_EQ(p->hscroll, 0) << key_name(key);
        EXPECT_EQ(status(), "") << key_name(key); // no prompt was asked
    }
    EXPECT_TRUE(term->input.exhausted());
}

TEST_F(PanelKeysTest, KeysOutsideTheTableAreLeftToTheSession) {
    start();
    auto p = numbered(2);
    // The casts give the list a single element type, without which it could not be deduced.
    for (int key : {int('z'), int('q'), key_esc, key_f(4), key_alt_digit(1), int(key_enter)}) {
        EXPECT_EQ(press(*p, key), 0) << key_name(key);
    }
}

TEST_F(PanelKeysTest, TheLineGetsTheKeyFirst) {
    start();
    auto p = numbered(2);
    EXPECT_EQ(press(*p, key_alt_letter('T')), 1);
    EXPECT_EQ(tagged(*p), std::vector<int>{0});
}

} // namespace
