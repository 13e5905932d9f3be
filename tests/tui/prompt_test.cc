/*
 * Runs the text, choice and yes-or-no prompts on an in-memory terminal and checks their answers,
 * screen contents, colours and cursor. Keys are queued before the prompt is called, since the call
 * reads them until Enter or Esc. If the script runs out first, the read throws std::runtime_error;
 * tests use this to leave a prompt drawn and inspect it. start() has to come before a prompt, and
 * screen_stop() before a second start() at the same size.
 */
#include "screen_fixture.h"

#include "tui/colour_schemes.h"
#include "tui/prompts.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace {
class PromptTest : public ScreenTest {
  protected:
    // prompt_text over the typed bytes; "<esc>" when it returned 0.
    std::string text_answer(const std::string& typed, int max = 100) {
        term->input.type(typed);
        char buffer[256];
        // Old text in the buffer exposes a prompt that returns 0 without emptying it: the answer
        // is then <dirty> instead of <esc>.
        std::strcpy(buffer, "earlier");
        if (!prompt_text("value: ", buffer, max)) return buffer[0] ? "<dirty>" : "<esc>";
        return buffer;
    }
    // Types `typed` into prompt `prompt` and stops there, the prompt still
    // open, so that the screen can be read.
    void text_stopped_after(const char* prompt, const std::string& typed) {
        term->input.type(typed);
        char buffer[256];
        EXPECT_THROW(prompt_text(prompt, buffer, 200), std::runtime_error);
    }
};
} // namespace

// Left, Backspace and DEL step back without forgetting, and Right restores what was passed: abc,
// two Lefts and one Right answer ab. Enter takes the text up to the cursor. X typed over b still
// lets Right bring back c, giving aXc. Up and F1 do nothing, while Tab and the byte 1 are stored.
TEST_F(PromptTest, EditingKeys) {
    start();
    const struct {
        const char* typed;
        const char* answer;
    } cases[] = {
        {"abc\r", "abc"},
        {"abc\x1b[D\x1b[D\r", "a"},
        {"abc\x1b[D\x1b[D\x1b[C\r", "ab"},
        {"abc\x7f\x7f\x08\x1b[C\x1b[C\x1b[C\x1b[C\r", "abc"},
        {"abc\x1b[D\x1b[DX\x1b[C\r", "aXc"},
        {"a\x1b[A\x1bOP\x1b[H\x1b[6~b\r", "ab"},
        {"\x1b[C\x1b[D\r", ""},
        {"\r", ""},
        {"a\tb\x01\r", "a\tb\x01"},
    };
    for (const auto& c : cases) EXPECT_EQ(text_answer(c.typed), c.answer) << c.typed;
}

TEST_F(PromptTest, EscEmptiesTheBuffer) {
    start();
    term->input.type("abc");
    term->input.type("\x1b");
    term->input.pause(1500);
    char buffer[16] = "earlier";
    EXPECT_EQ(prompt_text("value: ", buffer, 10), 0);
    EXPECT_STREQ(buffer, "");
}

// A maximum above 200 is cut to 200. Characters past the limit are dropped: with a maximum of 5,
// abcdefg and two Lefts leave abc.
TEST_F(PromptTest, TheMaximumCapsTheText) {
    start();
    EXPECT_EQ(text_answer(std::string(250, 'x') + "\r", 250), std::string(200, 'x'));
    EXPECT_EQ(text_answer("abcdefg\r", 5), "abcde");
    EXPECT_EQ(text_answer("abcdefg\x1b[D\x1b[D\r", 5), "abc");
    EXPECT_EQ(text_answer("abc\r", 0), "");
}

TEST_F(PromptTest, LeavingClearsTheStatusLineAndParksTheCursor) {
    start();
    EXPECT_EQ(text_answer("abc\r"), "abc");
    EXPECT_EQ(trimmed(2), "");
    EXPECT_EQ(term->refresh_cursor(), (std::pair<int, int>{23, 79}));
}

TEST_F(PromptTest, TypingShowsTheShownFormsAndLeftErases) {
    start();
    text_stopped_after("value: ", "a\tb\x02\x1b[D");
    // a at column 7, the Tab up to column 16, b, then the control byte
    // erased again by Left.
    EXPECT_EQ(row(2).substr(0, 18), "value: a        b ");
    EXPECT_EQ(screen_col(), 17);
    EXPECT_EQ(term->cursor_col(), 17) << "the cursor stands at the editing position";
}

TEST_F(PromptTest, LongTextScrollsAndComesBack) {
    start(40, 10);
    std::string typed;
    for (int i = 0; i < 50; ++i) typed += char('a' + i % 26);
    text_stopped_after("p: ", typed);
    // 50 characters from column 3: the last one typed stands in column 39.
    EXPECT_EQ(screen_col(), 39);
    EXPECT_EQ(row(2).substr(0, 3), "p: ");
    // Unscrolled, the cursor would be at 3 + 50 = 53, which is 14 beyond the last column, so 14
    // characters scroll off and the other 36 fill columns 3 to 38.
    EXPECT_EQ(row(2).substr(3, 36), typed.substr(14, 36));
    EXPECT_EQ(row(2)[39], ' ');
    screen_stop();

    start(40, 10);
    // Back far enough for the cursor to drop below column 32: the line
    // scrolls back until the cursor stands at column 32 again.
    text_stopped_after("p: ", typed + std::string(10, '\x7f'));
    // Ten erased leave 40 characters. A scroll of 14 would put the cursor at 29, so the scroll
    // drops to 11, as 3 + 40 - 11 = 32; columns 3 to 31 then show typed from index 11.
    EXPECT_EQ(screen_col(), 32);
    EXPECT_EQ(row(2).substr(3, 29), typed.substr(11, 29));
    EXPECT_EQ(row(2).substr(32), std::string(8, ' '));
}

// Fifty Lefts empty the answer and fifty Rights restore it, so neither erasing nor scrolling may
// lose the hidden text.
TEST_F(PromptTest, ScrolledBackThenRightBringsTheTextAgain) {
    start(40, 10);
    std::string typed;
    for (int i = 0; i < 50; ++i) typed += char('a' + i % 26);
    term->input.type(typed);
    for (int i = 0; i < 50; ++i) term->input.type("\x1b[D");
    for (int i = 0; i < 50; ++i) term->input.type("\x1b[C");
    char buffer[256];
    term->input.type("\r");
    EXPECT_EQ(prompt_text("p: ", buffer, 200), 1);
    EXPECT_EQ(buffer, typed);
}

TEST_F(PromptTest, APromptWiderThanTheScreen) {
    start(40, 10);
    // 45 columns of prompt on a 40-column screen leave no room for the text, yet typing must still
    // work.
    std::string prompt(45, 'p');
    term->input.type("abc\r");
    char buffer[16];
    EXPECT_EQ(prompt_text(prompt.c_str(), buffer, 10), 1);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(trimmed(3), "") << "nothing spilled onto the panel";
}

namespace {
class ChoiceTest : public ScreenTest {
  protected:
    // The index chosen from `options` after `typed`, or -1 on Esc.
    int choose(const char* prompt, ChoiceOption* options, int count, int start_on,
               const std::string& typed) {
        term->input.type(typed);
        move_to_row(2);
        // -7 is neither an index nor the Esc result, so a prompt that reports success without
        // setting chosen is noticed.
        int chosen = -7;
        if (!prompt_choice(prompt, options, count, start_on, chosen)) return -1;
        return chosen;
    }
};
ChoiceOption compare_modes[] = {{"textual", 0}, {"unsigned-numeric", 1}, {"signed-numeric", 2}};
} // namespace

// Letters jump to the option starting with them, so s from 0 gives 2. Down goes from 0 straight to
// 2; four Tabs stop at the last option instead of wrapping, and Left stops at 0. x and F1 leave
// the selection alone.
TEST_F(ChoiceTest, KeysMoveTheSelection) {
    start();
    const struct {
        const char* typed;
        int start_on;
        int chosen;
    } cases[] = {
        {"\r", 0, 0},        {"s\r", 0, 2},
        {"su\r", 0, 1},      {"su\x1b[A\r", 0, 0},
        {"\x1b[B\r", 0, 2},  {"\t\t\t\t\r", 0, 2},
        {"\x1b[C\r", 1, 2},  {"\x1b[D\x1b[D\x1b[D\r", 2, 0},
        {"ss\r", 0, 2},      {"t\r", 0, 0},
        {"x\x1bOP\r", 1, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(choose("compare: ", compare_modes, 3, c.start_on, c.typed), c.chosen) << c.typed;
    term->input.type("s\x1b");
    term->input.pause(1500);
    EXPECT_EQ(choose("compare: ", compare_modes, 3, 0, ""), -1);
}

TEST_F(ChoiceTest, LayoutAndColours) {
    start();
    set_attribute(bar_colour());
    term->input.type("u");
    move_to_row(2);
    int chosen;
    EXPECT_THROW(prompt_choice("compare: ", compare_modes, 3, 0, chosen), std::runtime_error);
    EXPECT_EQ(trimmed(2), "compare: textual unsigned-numeric signed-numeric");
    // Columns count from the end of the prompt: textual takes 7 and a gap 1, hence 8. After the
    // 9-column prompt, the selected option covers screen columns 17 to 32.
    EXPECT_EQ(compare_modes[1].column, 8);
    EXPECT_EQ(compare_modes[1].width, 16);
    EXPECT_EQ(term->look_at(2, 9), look_of(bar_colour()));
    EXPECT_EQ(term->look_at(2, 17), look_of(choice_colour()));
    EXPECT_EQ(term->look_at(2, 32), look_of(choice_colour()));
    EXPECT_EQ(term->look_at(2, 34), look_of(bar_colour()));
}

TEST_F(ChoiceTest, ScrollsToShowTheSelectedOption) {
    start(40, 10);
    ChoiceOption options[] = {{"alpha", 0}, {"bravo", 1}, {"charlie", 2}, {"delta", 3}, {"", 4}};
    set_attribute(bar_colour());
    // Prompt of 22 columns, an area of 18: delta ends at 25, so the scroll is 7.
    term->input.type("\x1b[D\x1b[D\x1b[D\x1b[D");
    move_to_row(2);
    int chosen;
    EXPECT_THROW(prompt_choice("pick one option here: ", options, 5, 3, chosen),
                 std::runtime_error);
    EXPECT_EQ(trimmed(2), "pick one option here: alpha bravo charli");
    screen_stop();

    start(40, 10);
    set_attribute(bar_colour());
    move_to_row(2);
    term->input.type("");
    EXPECT_THROW(prompt_choice("pick one option here: ", options, 5, 3, chosen),
                 std::runtime_error);
    // The scroll of 7 hides alpha, the gap and the b of bravo. delta starts at 20 in the option
    // line, so it stands at 22 + 20 - 7 = 35.
    EXPECT_EQ(trimmed(2), "pick one option here: ravo charlie delta");
    EXPECT_EQ(term->look_at(2, 35), look_of(choice_colour()));
    EXPECT_EQ(options[4].width, 1) << "an empty label takes one column";
    EXPECT_EQ(choose("pick one option here: ", options, 5, 3, "\x1b[C\r"), 4);
}

TEST_F(ChoiceTest, LeavingClearsTheStatusLineInTheBarColour) {
    start();
    // Starting from another colour shows that the prompt itself sets the bar colour on leaving.
    set_attribute(normal_colour());
    EXPECT_EQ(choose("compare: ", compare_modes, 3, 0, "\r"), 0);
    EXPECT_EQ(trimmed(2), "");
    EXPECT_EQ(current_attribute(), bar_colour());
    EXPECT_EQ(term->look_at(2, 0), look_of(bar_colour()));
}

// The return value says whether the prompt was answered, and answer holds the choice. Yes is
// preselected, so a bare Enter gives 1, while n gives 0 with a return of 1.
TEST_F(ChoiceTest, YesOrNo) {
    start();
    int answer = -1;
    term->input.type("\r");
    EXPECT_EQ(prompt_yes_no("really: ", answer), 1);
    EXPECT_EQ(answer, 1);
    term->input.type("n\r");
    EXPECT_EQ(prompt_yes_no("really: ", answer), 1);
    EXPECT_EQ(answer, 0);
    term->input.type("\x1b");
    term->input.pause(1500);
    EXPECT_EQ(prompt_yes_no("really: ", answer), 0);
}
