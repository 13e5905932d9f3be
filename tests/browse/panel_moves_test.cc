// Moving the current line and the view of a panel: the keys' operations,
// the invariants they keep, and the walk over the visible lines.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "browse/line_text.h"
#include "browse/panel.h"

namespace {

// Tests the panel's moves without a screen. numbered() makes lines whose text is their index and
// place() brings the panel to a starting position; a move then changes the current line and the
// top and returns how much has to be redrawn. The number of visible rows is passed with the call,
// so one panel can be tried at several heights. The table of moves serves twice: with exact
// results on 100 lines, and as a pool for random sequences that are checked against
// expect_invariants().
constexpr int rows = 21; // a terminal of 24 lines

// Lines "0", "1", ... so that a line's text is its index.
std::unique_ptr<Panel> numbered(int n) {
    auto p = std::make_unique<Panel>("t");
    for (int i = 0; i < n; ++i) p->add_line(new LineText(std::to_string(i).c_str()));
    return p;
}

// Brings a panel to a current line and a top that the moves can reach.
void place(Panel& p, int current, int top, int rows) {
    (void)p.go_end(rows);
    (void)p.set_current(top, rows);
    (void)p.set_current(current, rows);
    // The order of the moves above matters: go_end() gives the lowest view, going up to the wanted
    // top makes it the first row, and the current line is then reached inside that view. For 42
    // with top 40 the steps are 99/79, 40/40, 42/40. A failed ASSERT leaves this helper only, and
    // the calling test goes on.
    ASSERT_EQ(p.current(), current);
    ASSERT_EQ(p.top(), top);
}

void expect_invariants(const Panel& p, int rows, const std::string& where) {
    // An empty panel has its own state, -1 with no line and top 0, and would fail the range checks
    // below.
    if (p.line_count() == 0) {
        EXPECT_EQ(p.current(), -1) << where;
        EXPECT_EQ(p.current_line(), nullptr) << where;
        EXPECT_EQ(p.top(), 0) << where;
        return;
    }
    EXPECT_GE(p.top(), 0) << where;
    EXPECT_LE(p.top(), p.current()) << where;
    // The last visible line is top + rows - 1.
    EXPECT_LT(p.current(), p.top() + rows) << where;
    EXPECT_LT(p.current(), p.line_count()) << where;
    // The panel keeps an index and a pointer to the current line; a move has to change both
    // together.
    EXPECT_EQ(p.current_line(), p.lines.nth(p.current())) << where;
}

using Move = Redraw (*)(Panel&, int);

struct MoveCase {
    const char* name;
    // A plain function pointer is enough, as the lambdas in the table capture nothing.
    Move move;
    int current, top;         // before
    int new_current, new_top; // after
    Redraw redraw;
};

// The positions hold for 100 lines and 21 rows, so the largest top is 100 - 21 = 79: page_down
// from 70/60 reaches 91, and its top of 81 is cut to 79. A target below the view ends up on the
// last row (50 gives top 30), one above it on the first (5 gives top 5). Targets outside the panel
// are clamped, 200 to 99 and -3 to 0.
const MoveCase move_cases[] = {
    {"line_down", [](Panel& p, int r) { return p.line_down(r); }, 0, 0, 1, 0,
     Redraw::current_lines},
    {"line_down", [](Panel& p, int r) { return p.line_down(r); }, 20, 0, 21, 1, Redraw::all_lines},
    {"line_down", [](Panel& p, int r) { return p.line_down(r); }, 99, 79, 99, 79, Redraw::none},
    {"line_up", [](Panel& p, int r) { return p.line_up(r); }, 0, 0, 0, 0, Redraw::none},
    {"line_up", [](Panel& p, int r) { return p.line_up(r); }, 21, 1, 20, 1, Redraw::current_lines},
    {"line_up", [](Panel& p, int r) { return p.line_up(r); }, 1, 1, 0, 0, Redraw::all_lines},
    {"page_down", [](Panel& p, int r) { return p.page_down(r); }, 0, 0, 21, 21, Redraw::all_lines},
    {"page_down", [](Panel& p, int r) { return p.page_down(r); }, 70, 60, 91, 79,
     Redraw::all_lines},
    {"page_down", [](Panel& p, int r) { return p.page_down(r); }, 90, 79, 99, 79,
     Redraw::current_lines},
    {"page_down", [](Panel& p, int r) { return p.page_down(r); }, 99, 79, 99, 79, Redraw::none},
    {"page_up", [](Panel& p, int r) { return p.page_up(r); }, 30, 25, 9, 4, Redraw::all_lines},
    {"page_up", [](Panel& p, int r) { return p.page_up(r); }, 5, 2, 0, 0, Redraw::all_lines},
    {"page_up", [](Panel& p, int r) { return p.page_up(r); }, 0, 0, 0, 0, Redraw::none},
    {"go_home", [](Panel& p, int) { return p.go_home(); }, 50, 40, 0, 0, Redraw::all_lines},
    {"go_home", [](Panel& p, int) { return p.go_home(); }, 5, 0, 0, 0, Redraw::current_lines},
    {"go_end", [](Panel& p, int r) { return p.go_end(r); }, 0, 0, 99, 79, Redraw::all_lines},
    {"jump_up", [](Panel& p, int r) { return p.jump_up(r); }, 3, 0, 0, 0, Redraw::current_lines},
    {"jump_up", [](Panel& p, int r) { return p.jump_up(r); }, 42, 40, 37, 37, Redraw::all_lines},
    {"jump_down", [](Panel& p, int r) { return p.jump_down(r); }, 10, 0, 15, 0,
     Redraw::current_lines},
    {"jump_down", [](Panel& p, int r) { return p.jump_down(r); }, 18, 0, 23, 3, Redraw::all_lines},
    {"jump_down", [](Panel& p, int r) { return p.jump_down(r); }, 97, 79, 99, 79,
     Redraw::current_lines},
    {"scroll_up", [](Panel& p, int r) { return p.scroll_up(r); }, 40, 20, 39, 19,
     Redraw::all_lines},
    {"scroll_up", [](Panel& p, int r) { return p.scroll_up(r); }, 30, 20, 30, 19,
     Redraw::all_lines},
    {"scroll_up", [](Panel& p, int r) { return p.scroll_up(r); }, 5, 0, 5, 0, Redraw::none},
    {"scroll_down", [](Panel& p, int r) { return p.scroll_down(r); }, 20, 20, 21, 21,
     Redraw::all_lines},
    {"scroll_down", [](Panel& p, int r) { return p.scroll_down(r); }, 30, 20, 30, 21,
     Redraw::all_lines},
    {"scroll_down", [](Panel& p, int r) { return p.scroll_down(r); }, 90, 79, 90, 79, Redraw::none},
    {"set_current 50", [](Panel& p, int r) { return p.set_current(50, r); }, 0, 0, 50, 30,
     Redraw::all_lines},
    {"set_current 5", [](Panel& p, int r) { return p.set_current(5, r); }, 50, 30, 5, 5,
     Redraw::all_lines},
    {"set_current 200", [](Panel& p, int r) { return p.set_current(200, r); }, 0, 0, 99, 79,
     Redraw::all_lines},
    {"set_current -3", [](Panel& p, int r) { return p.set_current(-3, r); }, 10, 0, 0, 0,
     Redraw::current_lines},
};

TEST(PanelMovesTest, EachMoveOnAHundredLines) {
    for (const MoveCase& c : move_cases) {
        auto p = numbered(100);
        place(*p, c.current, c.top, rows);
        const std::string where = std::string(c.name) + " from " + std::to_string(c.current);
        EXPECT_EQ(c.move(*p, rows), c.redraw) << where;
        EXPECT_EQ(p->current(), c.new_current) << where;
        EXPECT_EQ(p->top(), c.new_top) << where;
        // The text is the index, so this catches a line pointer that did not follow the index.
        EXPECT_EQ(p->current_line()->text(), std::to_string(c.new_current).c_str()) << where;
    }
}

TEST(PanelMovesTest, AnyMovesKeepTheInvariantsAndTheCurrentLine) {
    // With a fixed seed the generator gives the same sequence on each run, so a failure can be
    // repeated.
    std::mt19937 random(7);
    // The sizes include none, one, exactly 21 lines for 21 rows, and one line more than that,
    // where scrolling starts to be possible.
    for (int n : {0, 1, 2, 5, 21, 22, 100}) {
        for (int r : {1, 3, 21}) {
            auto p = numbered(n);
            for (int step = 0; step < 400; ++step) {
                // Only the move is used here; the positions in the table do not apply to these
                // sizes.
                const MoveCase& c = move_cases[random() % std::size(move_cases)];
                const int old_current = p->current();
                const int old_top = p->top();
                const Redraw redraw = c.move(*p, r);
                const std::string where = std::string(c.name) + " on " + std::to_string(n) +
                                          " lines, " + std::to_string(r) + " rows";
                expect_invariants(*p, r, where);
                // Works out the expected answer from what changed: a new top shifts the whole
                // view, a new current line alone affects two rows, and a move without effect needs
                // nothing.
                const Redraw expected = p->top() != old_top           ? Redraw::all_lines
                                        : p->current() != old_current ? Redraw::current_lines
                                                                      : Redraw::none;
                EXPECT_EQ(redraw, expected) << where;
                // Stops at the first failure, since later steps start from the broken state and
                // would repeat the message many times over 8400 steps.
                if (HasFailure()) return;
            }
        }
    }
}

TEST(PanelMovesTest, FixTopShowsTheCurrentLineOfEveryPanelBelow) {
    // below is a plain pointer and the unique_ptrs keep ownership. Locals are destroyed in reverse
    // order, so a lower panel outlives the one that points to it.
    auto bottom = numbered(100);
    auto middle = numbered(100);
    auto shown = numbered(100);
    place(*bottom, 50, 40, rows);
    place(*middle, 2, 0, rows);
    place(*shown, 60, 50, rows);
    middle->below = bottom.get();
    shown->below = middle.get();
    shown->fix_top(5); // the screen shrank to 8 lines
    EXPECT_EQ(shown->top(), 56);
    EXPECT_EQ(middle->top(), 0); // still visible
    EXPECT_EQ(bottom->top(), 46);
    EXPECT_EQ(bottom->current(), 50);
}

TEST(PanelMovesTest, VisibleLinesAreVisitedFromTop) {
    // The number visited is the smaller of the 21 rows and the lines from top on: 30 lines from 9
    // give 21, 5 lines give 5.
    struct Case {
        int lines, current, top;
        int first, visited; // of the visit
    } cases[] = {{30, 29, 9, 9, 21}, {100, 40, 30, 30, 21}, {5, 4, 0, 0, 5}, {0, -1, 0, 0, 0}};
    for (const Case& c : cases) {
        auto p = numbered(c.lines);
        // A new empty panel already has current -1 and top 0, and there is no line to move to.
        if (c.lines > 0) place(*p, c.current, c.top, rows);
        std::vector<int> indices;
        const int visited = p->visit_visible(rows, [&](int index, Line& line) {
            EXPECT_EQ(line.text(), std::to_string(index).c_str());
            indices.push_back(index);
        });
        EXPECT_EQ(visited, c.visited) << c.lines;
        // An ASSERT, because the loop below indexes up to c.visited and would otherwise read past
        // the end of a shorter vector.
        ASSERT_EQ(int(indices.size()), c.visited) << c.lines;
        for (int i = 0; i < c.visited; ++i) EXPECT_EQ(indices[i], c.first + i) << c.lines;
    }
}

TEST(PanelMovesTest, ACloneKeepsItsPlaceOnItsOwnLines) {
    auto p = numbered(50);
    place(*p, 30, 20, rows);
    // clone() returns a bare pointer, and the unique_ptr takes over its deletion.
    std::unique_ptr<Panel> copy(p->clone());
    EXPECT_EQ(copy->current(), 30);
    EXPECT_EQ(copy->top(), 20);
    EXPECT_EQ(copy->line_count(), 50);
    EXPECT_EQ(copy->current_line(), copy->lines.nth(30));
    // Destroys the original and its lines; a current line still pointing there would be read after
    // its end by the steps below.
    p.reset(); // the copy's current line is its own
    EXPECT_EQ(copy->line_down(rows), Redraw::current_lines);
    EXPECT_EQ(copy->current_line()->text(), "31");
    // make_empty() gives a panel without the lines of its source, and a move on it reports that
    // nothing needs drawing.
    std::unique_ptr<Panel> empty(copy->make_empty());
    EXPECT_EQ(empty->current(), -1);
    EXPECT_EQ(empty->line_count(), 0);
    EXPECT_EQ(empty->go_end(rows), Redraw::none);
}

} // namespace
