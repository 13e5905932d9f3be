// Showing numbers, evaluating, constants, opening defs and code at typed
// addresses, and slide-matcher patterns.

#include "command_fixture.h"

#include "base/hooks.h"
#include "sym/sym_table.h"
#include "tui/data_commands.h"
#include "tui/slide_matchers.h"

#include <string>

namespace {

// The builders and the session stand-in record what was asked of them.
struct Opened {
    std::string what;
    uint64_t address = 0;
    Defn* def = nullptr;
    uint64_t count = 0;
    // Survives the record being overwritten, because the builders copy it into the new one; it
    // counts pushes of token() alone.
    int pushed = 0;
};
Opened opened;
// Only the address of this byte is used, as a recognisable Panel pointer; nothing may look inside
// it as a Panel.
char panel_token;

Panel* token() {
    return reinterpret_cast<Panel*>(&panel_token);
}

class DataCommandsTest : public CommandTest {
  protected:
    // The base SetUp comes first because its reset() empties panel_makers() and the def tables;
    // builders or a def installed earlier would be lost.
    void SetUp() override {
        CommandTest::SetUp();
        opened = Opened{};
        panel_makers().members = [](uint64_t a, Defn* d) {
            opened = {"members", a, d, 1, opened.pushed};
            return token();
        };
        panel_makers().elements = [](uint64_t a, Defn* d, uint64_t n) {
            opened = {"elements", a, d, n, opened.pushed};
            return token();
        };
        panel_makers().code = [](uint64_t a) {
            opened = {"code", a, nullptr, 0, opened.pushed};
            return token();
        };
        hooks().push_panel = [](Panel* p) {
            if (p == token()) ++opened.pushed;
        };
        parse(R"(def d { n32 "a"; n32 "b"; })");
    }
    // A missing variable fails the test here and yields 0, so the null pointer is not
    // dereferenced.
    static uint64_t var(const char* name) {
        Var* v = find_var(name);
        EXPECT_NE(v, nullptr) << name;
        return v ? v->value : 0;
    }
};

// Values with the top bit set get a second, negative reading in octal, decimal and hex: ~1 prints
// 18446744073709551614, -2. Binary takes 64 digits and octal 22, since 21 octal digits hold 63
// bits and a leading 1 holds the last.
TEST_F(DataCommandsTest, ShowAsForms) {
    const std::string zeros(64, '0');
    const struct {
        ShowAsForm form;
        uint64_t value;
        std::string text;
    } cases[] = {
        {ShowAsForm::sbinary, 0, "v -0b" + zeros},
        {ShowAsForm::sbinary, 5, "v +0b" + zeros.substr(3) + "101"},
        {ShowAsForm::sbinary, ~uint64_t{0}, "v -0b" + zeros.substr(1) + "1"},
        {ShowAsForm::ubinary, 2, "v 0b" + zeros.substr(2) + "10"},
        {ShowAsForm::octal, 8, "v 0o0000000000000000000010"},
        {ShowAsForm::octal, ~uint64_t{0}, "v 0o1777777777777777777777, -0o0000000000000000000001"},
        {ShowAsForm::decimal, 5, "v 5"},
        {ShowAsForm::decimal, ~uint64_t{1}, "v 18446744073709551614, -2"},
        {ShowAsForm::hex, 255, "v 0x00000000000000ff"},
        {ShowAsForm::hex, ~uint64_t{0}, "v 0xffffffffffffffff, -0x0000000000000001"},
        {ShowAsForm::symbolic, 0x1004, "v 0x00001004, main+0x00000004"},
        {ShowAsForm::symbolic, 0x1000, "v 0x00001000, main"},
        {ShowAsForm::symbolic, 0x10, "v 0x00000010"},
    };
    // The symbol has to exist before the symbolic cases run: 0x1004 is then main plus 4, 0x1000 is
    // main itself, and 0x10, below the symbol, gets no name.
    ASSERT_TRUE(sym_table().add_symbol(0x1000, "main"));
    for (const auto& c : cases) EXPECT_EQ(show_as_text(c.form, "v", c.value), c.text) << c.value;
}

// reset() set the remembered form to decimal, so a bare Enter first gives 10; choosing h makes hex
// the form that the next bare Enter uses.
TEST_F(DataCommandsTest, ShowAsRemembersTheChoice) {
    keys("\r");
    EXPECT_EQ(show_as("is", 10), 1);
    EXPECT_EQ(status(), "is 10");
    keys("h\r");
    EXPECT_EQ(show_as("is", 10), 1);
    EXPECT_EQ(status(), "is 0x000000000000000a");
    keys("\r");
    EXPECT_EQ(show_as("is", 11), 1);
    EXPECT_EQ(status(), "is 0x000000000000000b");
    keys("\x1b");
    EXPECT_EQ(show_as("is", 11), 0);
    EXPECT_EQ(status(), "aborted");
}

TEST_F(DataCommandsTest, EvaluateDefinesLastEvenWhenShowAsIsAbandoned) {
    keys("1+2\r\r");
    EXPECT_EQ(evaluate_command(), 1);
    EXPECT_EQ(status(), "equals 3");
    EXPECT_EQ(var("_last"), 3u);
    // _last is 3 here, so it becomes 6 before the form is asked for; Esc at that point returns 0
    // but does not undo it.
    keys("_last*2\r\x1b");
    EXPECT_EQ(evaluate_command(), 0);
    EXPECT_EQ(var("_last"), 6u);
    int lasts = 0;
    // Storing again must change the existing entry; a second appended _last would make this count
    // 2.
    for (Var* v : def_tables().vars) lasts += v->name == SharedStr("_last");
    EXPECT_EQ(lasts, 1);
    const uint64_t dot = 7;
    keys(". + 1\r\r");
    EXPECT_EQ(evaluate_command(EvalContext{&dot}), 1);
    EXPECT_EQ(status(), "equals 8");
}

// Three refusals before a value exists: a dot with none supplied, an unfinished expression, and
// Esc at the first prompt.
TEST_F(DataCommandsTest, EvaluateFailuresStoreNothing) {
    keys(".\r");
    EXPECT_EQ(evaluate_command(), 0); // no dot given
    EXPECT_NE(status(), "");
    keys("1 +\r");
    EXPECT_EQ(evaluate_command(), 0);
    keys("\x1b");
    EXPECT_EQ(evaluate_command(), 0);
    EXPECT_EQ(status(), "aborted");
    EXPECT_EQ(find_var("_last"), nullptr);
}

// The prompts run name, expression, form, and the variable is stored only after the form is
// accepted, unlike _last in evaluate_command.
TEST_F(DataCommandsTest, SetVariable) {
    keys("x\r5\r\x1b");
    EXPECT_EQ(set_variable_command(), 0);
    EXPECT_EQ(find_var("x"), nullptr); // Esc at show as: not defined
    keys("x\r5\r\r");
    EXPECT_EQ(set_variable_command(), 1);
    EXPECT_EQ(status(), "set to 5");
    EXPECT_EQ(var("x"), 5u);
    keys("x\rx+1\r\x1b");
    EXPECT_EQ(set_variable_command(), 0);
    EXPECT_EQ(var("x"), 5u);
    keys("x\rx+1\r\r");
    EXPECT_EQ(set_variable_command(), 1);
    EXPECT_EQ(status(), "changed to 6");
    EXPECT_EQ(var("x"), 6u);
    // An empty expression removes the variable and skips the form prompt; for an unknown name it
    // still returns 1, with a blank status.
    keys("x\r\r");
    EXPECT_EQ(set_variable_command(), 1);
    EXPECT_EQ(status(), "unset");
    EXPECT_EQ(find_var("x"), nullptr);
    keys("y\r\r");
    EXPECT_EQ(set_variable_command(), 1);
    EXPECT_EQ(status(), "");
    EXPECT_EQ(find_var("y"), nullptr);
    keys("y\r1 +\r");
    EXPECT_EQ(set_variable_command(), 0);
    EXPECT_EQ(find_var("y"), nullptr);
}

// The first line holds a name and an optional count expression: d alone opens members, while d 2*2
// opens 4 elements. The dot serves the address, so . + 8 gives 0x2008. show_def_at already has its
// address and reads one line.
TEST_F(DataCommandsTest, ShowDefAtAddressOpensMembersOrElements) {
    keys("d\r0x1000\r");
    EXPECT_EQ(show_def_at_address(), 1);
    EXPECT_EQ(opened.what, "members");
    EXPECT_EQ(opened.address, 0x1000u);
    EXPECT_EQ(opened.def, find_def("d"));
    EXPECT_EQ(opened.pushed, 1);
    const uint64_t dot = 0x2000;
    keys("  d  2*2 \r. + 8\r");
    EXPECT_EQ(show_def_at_address(&dot), 1);
    EXPECT_EQ(opened.what, "elements");
    EXPECT_EQ(opened.count, 4u);
    EXPECT_EQ(opened.address, 0x2008u);
    EXPECT_EQ(opened.pushed, 2);
    keys("d 3\r");
    EXPECT_EQ(show_def_at(0x3000), 1);
    EXPECT_EQ(opened.what, "elements");
    EXPECT_EQ(opened.address, 0x3000u);
}

TEST_F(DataCommandsTest, ShowDefAtAddressFailures) {
    keys("nosuch\r");
    EXPECT_EQ(show_def_at_address(), 0);
    EXPECT_EQ(status(), "unknown def");
    // Only one line is typed, so the bad count has to be refused before the address is asked for.
    keys("d 1 +\r");
    EXPECT_EQ(show_def_at_address(), 0);
    keys("d\r.\r"); // no dot for the address
    EXPECT_EQ(show_def_at_address(), 0);
    keys("d\r\x1b");
    EXPECT_EQ(show_def_at_address(), 0);
    EXPECT_EQ(status(), "aborted");
    keys("\x1b");
    EXPECT_EQ(show_def_at(0), 0);
    EXPECT_EQ(status(), "aborted");
    EXPECT_EQ(opened.pushed, 0);
}

// No keys are typed: the refusal must come before any prompt reads input.
TEST_F(DataCommandsTest, ShowCodeNeedsADisassembler) {
    EXPECT_EQ(show_code_at_address(), 0);
    EXPECT_EQ(status(), "no disassembler installed");
    EXPECT_EQ(opened.pushed, 0);
}

// Esc keeps the earlier pattern, whereas an empty line clears it and still counts as success.
TEST_F(DataCommandsTest, SlideMatcherPatterns) {
    keys("abc\r");
    EXPECT_EQ(give_slide_matcher(3), 1);
    EXPECT_EQ(status(), "pattern set");
    EXPECT_TRUE(slide_matcher(3).is_set());
    EXPECT_STREQ(slide_matcher(3).text(), "abc");
    keys("\x1b");
    EXPECT_EQ(give_slide_matcher(3), 0);
    EXPECT_EQ(status(), "aborted");
    EXPECT_TRUE(slide_matcher(3).is_set());
    keys("\r");
    EXPECT_EQ(give_slide_matcher(3), 1);
    EXPECT_EQ(status(), "pattern not set");
    EXPECT_FALSE(slide_matcher(3).is_set());
}

} // namespace
