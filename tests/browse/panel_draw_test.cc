// Drawing a panel on the in-memory screen: the title with its position
// text, the hints, the line area with its colours, horizontal scrolling and
// tag marks, and which rows a key redraws.

#include <string>

#include "browse/line_dir_entry.h"
#include "browse/line_text.h"
#include "browse/panel_state.h"
#include "panel_screen_fixture.h"
#include "tui/colour_schemes.h"
#include "tui/key_codes.h"

namespace {

// Draws panels and reads the screen back, as whole rows and as the colours of single cells. A test
// calls start(), builds a panel, and draws it directly or through a key. To learn which rows were
// touched, scribble() puts a '#' in column 0 of the 21 line rows and drawn_rows() lists those
// where it is gone. This works as long as no line text begins with '#' and the marks are renewed
// before the next measured key. Line i belongs on row 3 + i - top.
class PanelDrawTest : public PanelScreenTest {
  protected:
    // Marks rows 3 to 23 so that a test sees which of them were drawn.
    void scribble() {
        for (int r = 3; r < 24; ++r) {
            move_to(0, r);
            put_text("#");
        }
    }
    std::vector<int> drawn_rows() const {
        std::vector<int> rows;
        for (int r = 3; r < 24; ++r) {
            if (row(r)[0] != '#') rows.push_back(r);
        }
        return rows;
    }
};

TEST_F(PanelDrawTest, TitleEndsWithThePositionInTheLastColumn) {
    start();
    auto p = numbered(3);
    p->session = 4;
    p->level = 1;
    (void)p->set_current(2, 21);
    p->draw_title();
    // The position is the current index counted from 0, the number of lines, the session, and the
    // level plus 1: level 1 shows as 2. Title, padding and position make 1 + 70 + 9 = 80 columns.
    EXPECT_EQ(row(0), "t" + std::string(70, ' ') + "2/3 4   2");
    EXPECT_EQ(term->look_at(0, 0), look_of(bar_colour()));
    EXPECT_EQ(term->look_at(0, 79), look_of(bar_colour()));

    auto empty = with_lines({});
    empty->draw_title();
    // Without lines the current index is -1, which is shown as a dash.
    EXPECT_EQ(row(0), "t" + std::string(69, ' ') + " -/0 0   1");

    // A long title gives way to the position text.
    auto long_title = numbered(1);
    long_title->title = std::string(100, 'x').c_str();
    long_title->draw_title();
    EXPECT_EQ(row(0), std::string(71, 'x') + "0/1 0   1");
}

TEST_F(PanelDrawTest, HintsAreTheCommonKeysThenTheLines) {
    start();
    auto p = numbered(2);
    p->draw_hints();
    EXPECT_EQ(trimmed(1), "q, p, f, i,x, S, r,R, A,O,L,I, @");

    Panel dir("d");
    dir.level = 1;
    // Three changes against the panel above add three hints: the level above 0 brings Esc, the
    // find pattern set below brings n, and the directory line appends its own Enter.
    dir.add_line(new LineDirEntry("/", "x"));
    std::string message;
    ASSERT_TRUE(panel_state().find_pattern.set("x", message));
    dir.draw_hints();
    EXPECT_EQ(trimmed(1), "q, Esc, p, f,n, i,x, S, r,R, A,O,L,I, @, Enter");
}

TEST_F(PanelDrawTest, LinesInTheirColoursScrolledAndTagged) {
    start();
    auto p = with_lines({"abcdef", "a", "tagged"});
    p->lines.nth(2)->tagged = 1;
    (void)p->set_current(1, 21);
    // The marks make sure that rows 6 to 23, which have no line, are really blanked and were not
    // just empty before.
    scribble();
    p->hscroll = 2;
    p->draw_lines();
    EXPECT_EQ(trimmed(3), "cdef");
    EXPECT_EQ(trimmed(4), ""); // shorter than the scroll
    // The tag mark takes the last three columns, 77 to 79, whatever the scroll: 4 + 73 + 3 = 80.
    EXPECT_EQ(row(5), "gged" + std::string(73, ' ') + " T ");
    for (int r = 6; r < 24; ++r) EXPECT_EQ(trimmed(r), "") << r;
    EXPECT_EQ(term->look_at(3, 0), look_of(normal_colour()));
    EXPECT_EQ(term->look_at(4, 0), look_of(cursor_colour()));
    // The cursor colour fills the row to its end, although no text is left after scrolling.
    EXPECT_EQ(term->look_at(4, 79), look_of(cursor_colour()));
    EXPECT_EQ(term->look_at(5, 77), look_of(tag_colour()));
    EXPECT_EQ(term->look_at(5, 76), look_of(normal_colour()));
    // The attribute is the one before drawing, for the message that follows.
    EXPECT_EQ(current_attribute(), 0x007);
}

TEST_F(PanelDrawTest, OneIndexIsDrawnOnlyWhenVisible) {
    start();
    auto p = numbered(50);
    scribble();
    // With top 0 and 21 rows, the indices 0 to 20 are visible. 30 and -1 must be ignored, while 20
    // lands on the last row, 3 + 20 = 23.
    p->draw_line(30);
    p->draw_line(-1);
    EXPECT_EQ(drawn_rows(), std::vector<int>{});
    p->draw_line(20);
    EXPECT_EQ(drawn_rows(), std::vector<int>{23});
    EXPECT_EQ(trimmed(23), "20");
}

TEST_F(PanelDrawTest, AKeyRedrawsOnlyWhatItChanged) {
    start();
    auto p = numbered(50);
    draw_all(*p);
    scribble();
    EXPECT_EQ(press(*p, key_down), 1);
    EXPECT_TRUE(panel_state().lines_drawn);
    // Two rows change: the old current line loses the cursor colour and the new one gets it.
    EXPECT_EQ(drawn_rows(), (std::vector<int>{3, 4}));
    EXPECT_EQ(term->look_at(4, 0), look_of(cursor_colour()));
    EXPECT_EQ(term->look_at(3, 0), look_of(normal_colour()));

    scribble();
    EXPECT_EQ(press(*p, key_up), 1);
    EXPECT_EQ(press(*p, key_up), 1); // at line 0: nothing moves
    EXPECT_TRUE(panel_state().lines_drawn);
    EXPECT_EQ(drawn_rows(), (std::vector<int>{3, 4}));

    scribble();
    EXPECT_EQ(press(*p, key_pgdn), 1); // the view moves
    EXPECT_TRUE(panel_state().lines_drawn);
    EXPECT_EQ(drawn_rows().size(), 21u);
    EXPECT_EQ(trimmed(3), "21");

    scribble();
    EXPECT_EQ(press(*p, key_alt_letter('R')), 1);
    // The flag is set even though no row needed drawing.
    EXPECT_TRUE(panel_state().lines_drawn);
    EXPECT_EQ(drawn_rows(), std::vector<int>{});
}

TEST_F(PanelDrawTest, EveryByteValueDrawsWithinItsRow) {
    start();
    std::string all;
    // Starts at 1 because a zero byte would end a C string. The 255 characters are filled up with
    // z to 500.
    for (int c = 1; c < 256; ++c) all += char(c);
    all += std::string(500 - all.size(), 'z');
    auto p = with_lines({all});
    // Skips the 255 byte values and leaves 500 - 420 = 80 characters, exactly one row of z. A
    // control character that moved the cursor or took more than one column would disturb it.
    p->hscroll = 420;
    p->draw_lines();
    EXPECT_EQ(row(3), std::string(80, 'z'));
    EXPECT_EQ(screen_row(), 23);
}

} // namespace
