// Alt+G and Ctrl-L: a line number and a count typed as expressions.

#include <string>

#include "base/settings.h"
#include "browse/line_text.h"
#include "panel_screen_fixture.h"
#include "tui/key_codes.h"

namespace {

using PanelRepeatTest = PanelScreenTest;

// A line that takes 'a' and counts it; lines made with `takes` false take
// nothing.
class CountingLine : public Line {
  public:
    explicit CountingLine(bool takes = true) : takes_(takes) {}
    // The count is the line's text, so a panel of these lines shows which of them took the key.
    SharedStr text() const override { return std::to_string(count).c_str(); }
    Line* clone() const override { return new CountingLine(*this); }
    int32_t handle_key(int key) override {
        // A key that is not taken falls through to the base class, whose answer decides whether
        // the line refused it.
        if (!takes_ || key != 'a') return Line::handle_key(key);
        ++count;
        return 1;
    }
    int count = 0;

  private:
    bool takes_;
};

// `refusing` is the index of the one line that does not take 'a'; the default -1 matches no index.
std::unique_ptr<Panel> counting(int n, int refusing = -1) {
    auto p = std::make_unique<Panel>("c");
    for (int i = 0; i < n; ++i) p->add_line(new CountingLine(i != refusing));
    return p;
}

// Gives one digit per line while the counts stay below 10, so a digit's position is its line's
// index.
std::string counts(const Panel& p) {
    std::string out;
    for (const Line* line : p.lines) out += line->text().c_str();
    return out;
}

TEST_F(PanelRepeatTest, GotoLine) {
    start();
    const struct {
        const char* answer;
        int current, top;
    } cases[] = {
        {"\r", 9, 0},   {"3\r", 3, 0},       {"1+4\r", 5, 0},
        {"-1\r", 9, 0}, {"0x10000\r", 9, 0}, {"0\r", 0, 0},
    };
    for (const auto& c : cases) {
        auto p = numbered(10);
        (void)p->set_current(7, 21);
        EXPECT_EQ(press(*p, key_alt_letter('G'), c.answer), 1);
        EXPECT_EQ(p->current(), c.current) << c.answer;
        EXPECT_EQ(p->top(), c.top) << c.answer;
    }
    auto p = numbered(100);
    EXPECT_EQ(press(*p, key_alt_letter('G'), "50\r"), 1);
    EXPECT_EQ(p->top(), 30);
    EXPECT_EQ(trimmed(23), "50");
}

TEST_F(PanelRepeatTest, GotoLineAbandonedOrWrongChangesNothing) {
    start();
    auto p = numbered(10);
    (void)p->set_current(4, 21);
    type_esc();
    EXPECT_EQ(press(*p, key_alt_letter('G')), 1);
    EXPECT_EQ(status(), "aborted");
    // A name that cannot be evaluated leaves some message, whose wording is not fixed here, and
    // the current line stays at 4.
    EXPECT_EQ(press(*p, key_alt_letter('G'), "nosuchname\r"), 1);
    EXPECT_NE(status(), "");
    EXPECT_EQ(p->current(), 4);
}

TEST_F(PanelRepeatTest, RepeatsTheKeyOverCountedLines) {
    start();
    auto p = counting(6);
    EXPECT_EQ(press(*p, key_ctrl('L'), "3\ra"), 1);
    EXPECT_EQ(counts(*p), "111000");
    EXPECT_EQ(status(), "done lines");
    EXPECT_EQ(p->current(), 3);
    EXPECT_EQ(press(*p, key_ctrl('L'), "1+1\ra"), 1);
    EXPECT_EQ(counts(*p), "111110");
    EXPECT_EQ(p->current(), 5);
}

TEST_F(PanelRepeatTest, WithoutALimitItStopsAtTheLastLine) {
    start();
    for (const char* answer : {"\ra", "0\ra"}) {
        auto p = counting(30);
        (void)p->set_current(2, 21);
        EXPECT_EQ(press(*p, key_ctrl('L'), answer), 1);
        EXPECT_EQ(counts(*p), "00" + std::string(28, '1'));
        EXPECT_EQ(status(), "stopped at last line");
        EXPECT_EQ(p->current(), 29);
        EXPECT_EQ(p->top(), 9);
    }
}

TEST_F(PanelRepeatTest, ALineThatRefusesStopsItUnlessKeepGoing) {
    start();
    auto p = counting(5, 2);
    EXPECT_EQ(press(*p, key_ctrl('L'), "\ra"), 1);
    EXPECT_EQ(status(), "not understood");
    EXPECT_EQ(counts(*p), "11000");
    EXPECT_EQ(p->current(), 2);

    settings().keep_going = true;
    EXPECT_EQ(press(*p, key_ctrl('L'), "\ra"), 1);
    EXPECT_EQ(status(), "stopped at last line");
    EXPECT_EQ(counts(*p), "11011");
}

TEST_F(PanelRepeatTest, AbandonedCountOrKeyChangesNothing) {
    start();
    auto p = counting(5);
    type_esc();
    EXPECT_EQ(press(*p, key_ctrl('L')), 1);
    EXPECT_EQ(status(), "aborted");
    // The count is accepted and Esc comes in place of the key to repeat.
    term->input.type("2\r");
    type_esc();
    EXPECT_EQ(press(*p, key_ctrl('L')), 1);
    EXPECT_EQ(status(), "aborted");
    EXPECT_EQ(press(*p, key_ctrl('L'), "nosuchname\r"), 1);
    // Nothing typed is left over to be read as a later key.
    EXPECT_TRUE(term->input.exhausted());
    EXPECT_EQ(counts(*p), "00000");
    EXPECT_EQ(p->current(), 0);
}

} // namespace
