// Tagging by pattern, and the panels that include, exclude, sort and
// snapshot hand over to the session.

#include <string>
#include <vector>

#include "base/hooks.h"
#include "browse/line_text.h"
#include "browse/panel_state.h"
#include "panel_screen_fixture.h"
#include "tui/key_codes.h"

namespace {

using Texts = std::vector<std::string>;

// Presses tag, filter, sort and snapshot keys on a panel and inspects what comes out. Tagging
// changes the panel in place; the other keys build a new panel and hand it to the push hook, and
// the fixture collects it in pushed. made() returns that panel by reference, so pushed has to be
// cleared before the next key that makes one, and the reference is not usable after that. Answers
// are typed in the order in which the questions come.
class PanelFilterTest : public PanelScreenTest {
  protected:
    // The one panel handed over by the last key.
    const Panel& made() {
        EXPECT_EQ(pushed.size(), 1u);
        // Keeps the returned reference valid when nothing was handed over: the test then fails on
        // its comparisons instead of crashing.
        if (pushed.empty()) pushed.push_back(std::make_unique<Panel>("missing"));
        return *pushed.back();
    }
};

// A line whose text changes each time it is asked for.
class TickingLine : public Line {
  public:
    // Counts before it returns, so the first call gives "1"; the number shown also tells how often
    // the text was asked for.
    SharedStr text() const override { return std::to_string(++ticks_).c_str(); }
    Line* clone() const override { return new TickingLine(*this); }

  private:
    // Mutable because text() is const but has to count its calls.
    mutable int ticks_ = 0;
};

TEST_F(PanelFilterTest, TagAndUntagByPattern) {
    start();
    auto p = numbered(12);
    EXPECT_EQ(press(*p, 'T', "1\r"), 1);
    EXPECT_EQ(status(), "3 matches");
    EXPECT_EQ(tagged(*p), (std::vector<int>{1, 10, 11}));
    EXPECT_EQ(press(*p, 'U', "0\r"), 1);
    // Counts matching lines, not changed ones: 0 and 10 match, but only 10 was tagged.
    EXPECT_EQ(status(), "2 matches");
    EXPECT_EQ(tagged(*p), (std::vector<int>{1, 11}));
    EXPECT_EQ(press(*p, 'T', "zz\r"), 1);
    EXPECT_EQ(status(), "0 matches");
    type_esc();
    EXPECT_EQ(press(*p, 'U'), 1);
    EXPECT_EQ(status(), "aborted");
    EXPECT_EQ(tagged(*p), (std::vector<int>{1, 11}));
    // Tagging asks a pattern of its own.
    EXPECT_FALSE(panel_state().filter_pattern.is_set());
    EXPECT_FALSE(panel_state().find_pattern.is_set());
}

TEST_F(PanelFilterTest, IncludeAndExcludeByPatternOrByTags) {
    start();
    auto p = numbered(12);
    p->lines.nth(2)->tagged = 1;
    p->lines.nth(10)->tagged = 1;
    // An empty answer selects by the tags on 2 and 10 instead of a pattern. The source panel stays
    // as it was, so the cases can share it.
    const struct {
        int key;
        const char* answer;
        const char* title;
        Texts texts;
    } cases[] = {
        {'i', "1\r", "t, include 1", {"1", "10", "11"}},
        {'x', "1\r", "t, exclude 1", {"0", "2", "3", "4", "5", "6", "7", "8", "9"}},
        {'i', "\r", "t, include tags", {"2", "10"}},
        {'x', "\r", "t, exclude tags", {"0", "1", "3", "4", "5", "6", "7", "8", "9", "11"}},
        {'i', "nothing\r", "t, include nothing", {}},
    };
    for (const auto& c : cases) {
        pushed.clear();
        EXPECT_EQ(press(*p, c.key, c.answer), 1);
        const Panel& m = made();
        EXPECT_STREQ(m.title.c_str(), c.title);
        EXPECT_EQ(texts(m), c.texts) << c.title;
        // A filter that matches nothing still hands over a panel, and one without lines has no
        // current line, hence -1.
        EXPECT_EQ(m.current(), c.texts.empty() ? -1 : 0);
        EXPECT_EQ(status(), "");
    }
    // Clones: the tags come along, and the old lines stay where they were.
    pushed.clear();
    EXPECT_EQ(press(*p, 'i', "\r"), 1);
    EXPECT_EQ(tagged(made()), (std::vector<int>{0, 1}));
    EXPECT_NE(made().lines.head(), p->lines.nth(2));
    EXPECT_EQ(p->line_count(), 12);
}

TEST_F(PanelFilterTest, AbandonedOrBadPatternsMakeNoPanel) {
    start();
    auto p = numbered(5);
    type_esc();
    EXPECT_EQ(press(*p, 'i'), 1);
    EXPECT_EQ(status(), "aborted");
    settings().ere_search = true;
    EXPECT_EQ(press(*p, 'x', "a{\r"), 1);
    EXPECT_EQ(status().rfind("bad ERE: ", 0), 0u) << status();
    // A bad pattern ends the command at the first question, so no answers for order and type are
    // typed.
    EXPECT_EQ(press(*p, 'S', "(\r"), 1);
    EXPECT_EQ(status().rfind("bad ERE: ", 0), 0u) << status();
    EXPECT_TRUE(pushed.empty());
}

TEST_F(PanelFilterTest, SortByTypeAndOrder) {
    start();
    // Enter picks ascending and textual, even right after a descending signed sort, as the "="
    // case shows. Unsigned, the key -3 wraps round to a huge number and sorts last. Lines with
    // equal keys keep their order: ": -x" and ": z" both count as 0 and stay as they were.
    const struct {
        Texts lines;
        const char* answers; // pattern, ascending, comparison type
        const char* title;
        Texts sorted;
    } cases[] = {
        {{"b", "a", "c"}, "\rn\r\r", "t, textual sort  desc", {"c", "b", "a"}},
        {{"b", "a", "c"}, "\r\r\r", "t, textual sort  asc", {"a", "b", "c"}},
        {{"x10", "x9", "x-3"}, "x\r\rs\r", "t, signed-numeric sort x asc", {"x-3", "x9", "x10"}},
        {{"x10", "x9", "x-3"}, "x\r\ru\r", "t, unsigned-numeric sort x asc", {"x9", "x10", "x-3"}},
        {{"x10", "x9", "x-3"}, "x\rn\rs\r", "t, signed-numeric sort x desc", {"x10", "x9", "x-3"}},
        // Keys after the match; lines without a match sort on the empty key.
        {{"k=b", "zz", "k=a"}, "=\r\r\r", "t, textual sort = asc", {"zz", "k=a", "k=b"}},
        // Number forms: hex, binary, octal after 0o, leading 0, sign, space;
        // no digit after the sign or none at all counts as 0.
        {{": 0x10", ": 0b11", ": 0o7", ": 010", ": +5", ":   -1", ": -x", ": z"},
         ":\r\rs\r",
         "t, signed-numeric sort : asc",
         {":   -1", ": -x", ": z", ": 0b11", ": +5", ": 0o7", ": 010", ": 0x10"}},
    };
    for (const auto& c : cases) {
        pushed.clear();
        auto p = with_lines(c.lines);
        EXPECT_EQ(press(*p, 'S', c.answers), 1);
        const Panel& m = made();
        EXPECT_STREQ(m.title.c_str(), c.title);
        EXPECT_EQ(texts(m), c.sorted) << c.title;
        // Proves that the sort asked exactly the three questions answered here; a leftover key
        // would spill into the next case.
        EXPECT_TRUE(term->input.exhausted()) << c.title;
    }
    EXPECT_EQ(panel_state().sort_type, int(sort_signed));
    EXPECT_TRUE(panel_state().sort_ascending);
}

TEST_F(PanelFilterTest, SortAbandonedAtEveryQuestion) {
    start();
    auto p = with_lines({"b", "a"});
    ASSERT_EQ(press(*p, 'S', "b\r\r\r"), 1);
    pushed.clear();
    // Esc comes at the pattern, then at the order, then at the type, after zero, one and two
    // answers.
    for (const char* answers : {"", "x\r", "x\r\r"}) {
        term->input.type(answers);
        type_esc();
        EXPECT_EQ(press(*p, 'S'), 1);
        EXPECT_EQ(status(), "aborted") << answers;
        // The pattern is stored once the last question is answered, so the typed x does not
        // replace the b of the completed sort.
        EXPECT_STREQ(panel_state().sort_pattern.text(), "b") << answers;
    }
    EXPECT_TRUE(pushed.empty());
}

TEST_F(PanelFilterTest, SortOfALargePanel) {
    start();
    Texts lines;
    // 7919 is odd and so shares no factor with 65536: the products modulo 65536 give each number
    // from 0 to 65535 once, in mixed order. The largest product, about 519 million, fits an int.
    for (int i = 0; i < 65536; ++i) lines.push_back(std::to_string((i * 7919) % 65536));
    auto p = with_lines(lines);
    EXPECT_EQ(press(*p, 'S', "\r\ru\r"), 1);
    const Texts sorted = texts(made());
    ASSERT_EQ(sorted.size(), 65536u);
    for (int i = 0; i < 65536; ++i) ASSERT_EQ(sorted[std::size_t(i)], std::to_string(i));
}

TEST_F(PanelFilterTest, SnapshotKeepsTheTextsOfTheMoment) {
    start();
    Panel p("live");
    p.add_line(new TickingLine);
    p.add_line(new LineText("fixed", 1));
    // The snapshot asks each line for its text once and keeps the answer.
    EXPECT_EQ(press(p, 'N'), 1);
    const Panel& m = made();
    EXPECT_STREQ(m.title.c_str(), "live, snapshotted");
    EXPECT_EQ(texts(m), (Texts{"1", "fixed"}));
    EXPECT_EQ(texts(m), (Texts{"1", "fixed"}));
    EXPECT_EQ(tagged(m), std::vector<int>{1});
    // The live line has moved on to 2, which shows that the snapshot took a single reading and
    // that reading the snapshot does not reach it.
    EXPECT_EQ(texts(p), (Texts{"2", "fixed"}));
    EXPECT_EQ(status(), "");
}

TEST_F(PanelFilterTest, WithoutAPushHookTheNewPanelIsDropped) {
    start();
    // Without a receiver the keys still count as handled.
    hooks().push_panel = nullptr;
    auto p = numbered(3);
    EXPECT_EQ(press(*p, 'N'), 1);
    EXPECT_EQ(press(*p, 'i', "1\r"), 1);
    EXPECT_TRUE(pushed.empty());
}

} // namespace
