// Power address sliding: set-up and its questions, the run to a match, a
// limit or Esc, the three match modes, the three refresh modes, and
// repeating the last set-up.

#include "data_panel_fixture.h"

#include <stdexcept>

#include "browse/line_text.h"
#include "browse/panel_data_members.h"
#include "browse/slide.h"
#include "tui/screen.h"
#include "tui/slide_matchers.h"

namespace {

using Lines = std::vector<std::string>;

// Slides a panel of def d over 0x40 bytes at 0x1000. The def is 8 bytes long, with a at +0 and b
// at +4, and the marker 0xdeadbeef lies at 0x1020 and 0x1030. The rest is zero, so a match can
// come only from a marker: through b when the panel is 4 bytes before it, or through a when it is
// right on it.
class SlideTest : public DataPanelTest {
  protected:
    void SetUp() override {
        DataPanelTest::SetUp();
        parse(R"(def d { n32 hex "a"; n32 hex "b"; })");
        std::vector<uint8_t> bytes(0x40, 0);
        for (uint32_t at : {0x20u, 0x30u}) {
            std::vector<uint8_t> marker = le32(0xdeadbeef);
            std::copy(marker.begin(), marker.end(), bytes.begin() + at);
        }
        place(0x1000, bytes);
    }
    // Answers that keep the remembered modes and take `limit` (the
    // default when empty).
    static std::string keep_modes(const std::string& limit = "") { return "\r\r" + limit + "\r"; }
};

// A step is 4 bytes here. From 0x1000 the panel first matches at 0x101c through b, and } takes it
// one step on to 0x1020, where a holds the marker. The first { returns to 0x101c, and the second
// finds nothing and ends at 0x1000, the lower limit that the set-up took from its starting
// address.
TEST_F(SlideTest, ForwardSlideStopsAtTheFirstMatch) {
    set_matcher(0, "0xdeadbeef");
    PanelDataMembers p(0x1000, def("d"));
    EXPECT_EQ(press(p, ']', keep_modes()), 1);
    EXPECT_EQ(status(), "found a match");
    // b (at +4) reaches the marker first.
    EXPECT_EQ(p.address, 0x101cu);
    EXPECT_EQ(texts(p), (Lines{"a : 0x00000000", "b : 0xdeadbeef"}));
    const SlideState& s = slide_state();
    EXPECT_TRUE(s.set_up);
    EXPECT_EQ(s.lower, 0x1000u);
    EXPECT_EQ(s.upper, ~uint64_t(0));
    // } goes on from there; { goes back no further than the first start.
    press(p, '}');
    EXPECT_EQ(status(), "found a match");
    EXPECT_EQ(p.address, 0x1020u);
    press(p, '{');
    EXPECT_EQ(status(), "found a match");
    EXPECT_EQ(p.address, 0x101cu);
    press(p, '{');
    EXPECT_EQ(status(), "not found");
    EXPECT_EQ(p.address, 0x1000u);
}

// From 0x1038 two steps back reach 0x1030, where a holds the marker. The next step would go to
// 0x102c, where b would match, but that is below the limit 0x102e, so the slide ends without
// moving.
TEST_F(SlideTest, BackwardSlideUsesTheAnswerAsLowerLimit) {
    set_matcher(0, "0xdeadbeef");
    PanelDataMembers p(0x1038, def("d"));
    press(p, '[', keep_modes());
    EXPECT_EQ(status(), "found a match");
    EXPECT_EQ(p.address, 0x1030u);
    EXPECT_EQ(slide_state().upper, 0x1038u);
    EXPECT_EQ(slide_state().lower, 0u);
    press(p, '[', keep_modes("0x102e"));
    EXPECT_EQ(status(), "not found");
    EXPECT_EQ(p.address, 0x1030u);
    EXPECT_EQ(slide_state().lower, 0x102eu);
}

TEST_F(SlideTest, LimitsThatCannotBeReachedEndAtOnce) {
    set_matcher(0, "never");
    struct Case {
        uint64_t start;
        int key;
        const char* limit;
        uint64_t end;
    };
    // A step that would pass the limit or wrap around is not taken, and the panel stays at the
    // last address it reached. From 0xfffffffffffffff6 two steps of 4 lead to 0xfffffffffffffffe
    // and a third would overflow. The limit itself is still visited: the dot is the panel's
    // address, so . + 0x10 ends at 0x1010.
    const Case cases[] = {
        {0x1000, ']', "0x1003", 0x1000},                     // the first step passes the limit
        {0x1000, ']', "0", 0x1000},                          // the limit is behind the panel
        {0x1000, '[', "0x2000", 0x1000},                     // likewise backward
        {2, '[', "", 2},                                     // below 0
        {0xfffffffffffffff6u, ']', "", 0xfffffffffffffffeu}, // past 2^64
        {0x1000, ']', ". + 0x10", 0x1010},                   // the limit itself is reached
    };
    for (const Case& c : cases) {
        PanelDataMembers p(c.start, def("d"));
        // The key counts as handled, with result 1, even when nothing is found.
        EXPECT_EQ(press(p, c.key, keep_modes(c.limit)), 1);
        EXPECT_EQ(status(), "not found") << c.limit;
        EXPECT_EQ(p.address, c.end) << c.limit;
    }
}

TEST_F(SlideTest, NothingToSlideFor) {
    PanelDataMembers p(0x1000, def("d"));
    press(p, '{');
    EXPECT_EQ(status(), "no previous power address slide");
    // With no matcher set the command ends before its first question, which is why no answers are
    // queued.
    press(p, ']');
    EXPECT_EQ(status(), "no matching expressions set");
    EXPECT_EQ(p.address, 0x1000u);
    EXPECT_TRUE(term->input.exhausted());
    // A repeat after the matchers were unset has nothing to slide for.
    set_matcher(5, "0xdeadbeef");
    press(p, ']', keep_modes());
    EXPECT_EQ(p.address, 0x101cu);
    // The earlier set-up still stands, so the message is about the missing expressions and not
    // about a missing slide.
    slide_matcher(5).unset();
    for (int key : {'{', '}'}) {
        press(p, key);
        EXPECT_EQ(status(), "no matching expressions set");
        EXPECT_EQ(p.address, 0x101cu);
    }
}

TEST_F(SlideTest, EveryAbandonedQuestionAbortsTheSetUp) {
    set_matcher(3, "0xdeadbeef");
    PanelDataMembers p(0x1000, def("d"));
    // A completed set-up first, so that the flag is seen to be cleared.
    press(p, ']', keep_modes());
    // The three prefixes answer none, one or two of the questions, so Esc meets the match mode,
    // the refresh mode and the limit in turn. The address stays where the completed slide stopped.
    for (const char* before : {"", "\r", "\r\r"}) {
        term->input.type(before);
        type_esc();
        EXPECT_EQ(press(p, ']'), 1);
        EXPECT_EQ(status(), "aborted") << before;
        EXPECT_FALSE(slide_state().set_up);
        EXPECT_EQ(p.address, 0x101cu);
    }
    // An aborted set-up also throws away the one before it, so there is nothing left to repeat.
    press(p, '}');
    EXPECT_EQ(status(), "no previous power address slide");
    // A limit that does not evaluate fails the set-up too.
    press(p, ']', keep_modes("1 +"));
    EXPECT_FALSE(slide_state().set_up);
    EXPECT_EQ(p.address, 0x101cu);
}

TEST_F(SlideTest, QuestionsSayTheirDirectionAndDefaults) {
    set_matcher(0, "x");
    PanelDataMembers p(0x1000, def("d"));
    // Input runs out at each question in turn, which leaves it on screen.
    struct Case {
        int key;
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {
        {']', "", "slide forwards until match: "},
        {'[', "", "slide backwards until match: "},
        {']', "\r", "refreshing: "},
        {']', "\r\r", "scan forwards until address (~0 is the default): "},
        {'[', "\r\r", "scan backwards until address (0 is the default): "},
    };
    for (const Case& c : cases) {
        term->input.type(c.typed);
        // Running out of input throws out of press(), and the unanswered question stays on row 2.
        EXPECT_THROW(press(p, c.key), std::exception);
        // rfind from position 0 tests for a prefix; the row may go on with the offered answer.
        EXPECT_EQ(term->row_text(2).rfind(c.shown, 0), 0u) << trimmed(2);
    }
}

TEST_F(SlideTest, ChosenModesAreRemembered) {
    set_matcher(0, "never");
    PanelDataMembers p(0x1000, def("d"));
    // The limit of one step keeps the run short, as only the remembered modes matter here.
    press(p, ']', "o\rn\r. + 4\r");
    EXPECT_EQ(slide_state().mode, SlideMode::one);
    EXPECT_EQ(slide_state().refresh, SlideRefresh::nothing);
    // Empty answers keep both modes, even though the direction is now the other one.
    press(p, '[', keep_modes());
    EXPECT_EQ(slide_state().mode, SlideMode::one);
    EXPECT_EQ(slide_state().refresh, SlideRefresh::nothing);
    // Two Tabs move the choice from one to all_in_order.
    press(p, ']', "\t\t\ra\r. + 4\r");
    EXPECT_EQ(slide_state().mode, SlideMode::all_in_order);
    EXPECT_EQ(slide_state().refresh, SlideRefresh::address);
}

TEST_F(SlideTest, EscStopsTheRunBetweenSteps) {
    set_matcher(0, "never");
    PanelDataMembers p(0x1000, def("d"));
    // Each step takes one waiting key; the third is Esc.
    term->input.type(keep_modes() + "xy");
    type_esc();
    press(p, ']');
    EXPECT_EQ(status(), "interrupted");
    // x and y let two steps of 4 pass, from 0x1000 to 0x1008, and Esc stops the run before a
    // third.
    EXPECT_EQ(p.address, 0x1008u);
    EXPECT_EQ(term->input.bytes_left(), 0u);
}

TEST_F(SlideTest, RefreshModesRedrawAsMuchAsAsked) {
    set_matcher(0, "never");
    struct Case {
        const char* answer;
        const char* title;
        const char* first_line;
    };
    const Case cases[] = {
        {"n", "", ""},
        {"ad", "members of d at 0x00001008", ""},
        {"al", "members of d at 0x00001008", "a : 0x00000000"},
    };
    for (const Case& c : cases) {
        // Without this the rows drawn by the case before would still be there, and a mode that
        // draws nothing could not be told from one that does.
        clear_screen();
        PanelDataMembers p(0x1000, def("d"));
        // An empty answer keeps the match mode, the case's answer picks the refresh mode, and
        // another empty one takes the default limit. Two steps then lead to 0x1008, as the
        // expected titles say.
        term->input.type(std::string("\r") + c.answer + "\r\rxy");
        type_esc();
        press(p, ']');
        EXPECT_EQ(status(), "interrupted") << c.answer;
        // The title row ends with the panel's position text.
        const std::string title = trimmed(0);
        EXPECT_EQ(title.substr(0, std::string(c.title).size()), c.title) << c.answer;
        // Comparing a prefix of length 0 succeeds for any title, so an untouched row needs a check
        // of its own.
        if (!*c.title) {
            EXPECT_EQ(title, "") << c.answer;
        }
        EXPECT_EQ(trimmed(3), c.first_line) << c.answer;
    }
}

// With a step of 0 the address cannot change and a run would not end, so the lines at the present
// address settle the result. The second part changes the matcher and repeats the slide with },
// which uses the new pattern without a new set-up.
TEST_F(SlideTest, AZeroStepDeltaDecidesAtOnce) {
    settings().step_delta = 0;
    set_matcher(0, "never");
    PanelDataMembers p(0x1000, def("d"));
    press(p, ']', keep_modes());
    EXPECT_EQ(status(), "not found");
    set_matcher(0, "a : 0x00000000");
    press(p, '}');
    EXPECT_EQ(status(), "found a match");
    EXPECT_EQ(p.address, 0x1000u);
}

TEST_F(SlideTest, MatchModesOverTheLinesInOrder) {
    Panel p("t");
    for (const char* text : {"alpha", "beta", "gamma"}) p.add_line(new LineText(text));
    struct Case {
        Lines matchers; // given to matchers 0, 2, 4, ...
        bool one, all, in_order;
    };
    // The mode one needs some matcher to match some line, and all needs a line for each set
    // matcher, where several may share one: al and ha both match alpha. In order, a line is used
    // once, so three a's fit the three lines and a fourth has none left. With no matcher set, none
    // of the modes match.
    const Case cases[] = {
        {{}, false, false, false},
        {{"beta"}, true, true, true},
        {{"zeta"}, false, false, false},
        {{"zeta", "gamma"}, true, false, false},
        {{"alpha", "gamma"}, true, true, true},
        {{"gamma", "alpha"}, true, true, false},
        // Each later matcher must match a strictly later line.
        {{"al", "ha"}, true, true, false},
        {{"a", "a", "a"}, true, true, true},
        {{"a", "a", "a", "a"}, true, true, false},
    };
    for (const Case& c : cases) {
        // Matchers outlive a case, so those of a longer list would otherwise take part in the
        // next.
        for (int n = 0; n < slide_matcher_count; ++n) slide_matcher(n).unset();
        for (std::size_t i = 0; i < c.matchers.size(); ++i) {
            // Every second matcher is left unset, so the modes have to skip the gaps and not stop
            // at the first one.
            set_matcher(int(2 * i), c.matchers[i].c_str(), i % 2 == 1);
        }
        const std::string name = ::testing::PrintToString(c.matchers);
        EXPECT_EQ(slide_lines_match(p, SlideMode::one), c.one) << name;
        EXPECT_EQ(slide_lines_match(p, SlideMode::all), c.all) << name;
        EXPECT_EQ(slide_lines_match(p, SlideMode::all_in_order), c.in_order) << name;
    }
}

} // namespace
