/*
 * Checks how changed memory sections are saved after a question, asked on the screen or as plain
 * text over two streams. Fake sections count their saves and drop their modified flag only when a
 * save succeeds, so a test can tell saved, declined and failed apart. Screen tests call start()
 * first, type keys into a scripted terminal and read the outcome from row 2. The stream tests need
 * no screen, and their result runs the other way: save_all_asking() gives 1 when it got through
 * the sections, save_all_asking_on_line() gives 1 when a change was kept.
 */
#include "screen_fixture.h"

#include "mem/address_space.h"
#include "mem/mem_section.h"
#include "tui/save_asking.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <unistd.h>

namespace {
// A section that is modified until saved, and whose save may fail.
class ChangedSection final : public MemSection {
  public:
    ChangedSection(std::string name, bool modified, bool save_fails = false)
        : name_(std::move(name)), modified_(modified), save_fails_(save_fails) {}
    const char* error_message() const override { return nullptr; }
    const char* name() const override { return name_.c_str(); }
    void refresh() override {}
    bool read_byte(uint64_t, uint8_t&) override { return false; }
    bool write_byte(uint64_t, uint8_t) override { return false; }
    bool is_modified() const override { return modified_; }
    bool save() override {
        ++saves;
        // The count already includes this call, so with a limit of 1 the first save fails and the
        // second succeeds.
        if (save_fails_ && saves <= fails_before_success) return false;
        modified_ = false;
        return true;
    }
    bool set_options(const char*, SharedStr&) override { return false; }
    int saves = 0;
    // Matters only with save_fails_ set; the default is so high that every save made in a test
    // then fails.
    int fails_before_success = 1 << 30;

  private:
    std::string name_;
    bool modified_;
    bool save_fails_;
};

class SaveAskingTest : public ScreenTest {
  protected:
    ChangedSection& add(std::string name, bool modified, bool save_fails = false) {
        auto* section = new ChangedSection(std::move(name), modified, save_fails);
        address_space().sections.append(section);
        return *section;
    }
};
} // namespace

TEST_F(SaveAskingTest, NothingModifiedAsksNothing) {
    start();
    add("a.bin", false);
    add("b.bin", false);
    EXPECT_EQ(save_all_asking(), 1);
    EXPECT_EQ(trimmed(2), "no unsaved changes to memory sections");
}

TEST_F(SaveAskingTest, YesSavesAndNoLeavesTheChanges) {
    start();
    ChangedSection& a = add("a.bin", true);
    ChangedSection& b = add("b.bin", true);
    // Enter alone takes yes for a.bin; n and Enter decline b.bin.
    term->input.type("\rn\r");
    EXPECT_EQ(save_all_asking(), 1);
    EXPECT_EQ(a.saves, 1);
    EXPECT_FALSE(a.is_modified());
    EXPECT_EQ(b.saves, 0);
    EXPECT_TRUE(b.is_modified());
    EXPECT_EQ(trimmed(2), "no unsaved changes to memory sections");
}

TEST_F(SaveAskingTest, EscStopsBeforeLaterSections) {
    start();
    add("a.bin", true);
    ChangedSection& b = add("b.bin", true);
    term->input.type("\x1b");
    // The pause lets Esc count as a key of its own instead of the start of a sequence.
    term->input.pause(1500);
    EXPECT_EQ(save_all_asking(), 0);
    EXPECT_EQ(trimmed(2), "aborted");
    EXPECT_EQ(b.saves, 0);
    EXPECT_EQ(term->input.bytes_left(), 0u);
}

TEST_F(SaveAskingTest, AFailedSaveNamesTheWholeSection) {
    start(40, 10);
    std::string name = "/a/rather/long/path/to/the/image.bin";
    ChangedSection& a = add(name, true, true);
    add("b.bin", true);
    term->input.type("\r");
    EXPECT_EQ(save_all_asking(), 0);
    EXPECT_EQ(a.saves, 1);
    // The wording takes 11 of the 40 columns, which leaves 29 for the 36-character name.
    EXPECT_EQ(trimmed(2), "can't save " + name.substr(0, 29));
    // The later section is not asked: the script would run dry.
    EXPECT_TRUE(address_space().sections.tail()->is_modified());
}

TEST_F(SaveAskingTest, TheQuestionCutsTheName) {
    start(40, 10);
    ChangedSection& a = add("/a/rather/long/path/to/the/image.bin", true);
    // No key is typed, so the empty script throws and leaves the question on the screen. Wording
    // (16), cut name (16) and ": yes no" (8) fill the 40 columns exactly.
    EXPECT_THROW(save_section_asking(a), std::runtime_error);
    EXPECT_EQ(trimmed(2), "save changes to /a/rather/long/p: yes no");
}

namespace {
// The answers as a stream, and what was asked.
struct LineAnswers {
    explicit LineAnswers(const std::string& answers) : in(std::tmpfile()), out(std::tmpfile()) {
        std::fputs(answers.c_str(), in);
        // Without this the reader would start at the end of the file and find no answers.
        std::rewind(in);
    }
    ~LineAnswers() {
        std::fclose(in);
        std::fclose(out);
    }
    std::string asked() const {
        // A stream open for update must be repositioned between writing and reading; this also
        // makes the text start at the first question.
        std::rewind(out);
        std::string text;
        for (int c; (c = std::fgetc(out)) != EOF;) text += char(c);
        return text;
    }
    std::FILE* in;
    std::FILE* out;
};
} // namespace

TEST_F(SaveAskingTest, OnTheLineOnlyNoOrTheEndOfInputKeepsTheFile) {
    const struct {
        const char* answers;
        bool saved;
        const char* asked;
    } cases[] = {
        {"y\n", true, "save changes to a.bin: "},
        {"\n", true, "save changes to a.bin: "},
        {"no\n", false, "save changes to a.bin: "},
        {"", false, "save changes to a.bin: \n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answers);
        // A declined a.bin stays modified, so a later case would otherwise be asked about the old
        // section too.
        address_space().sections.clear();
        add("clean.bin", false);
        ChangedSection& a = add("a.bin", true);
        LineAnswers line(c.answers);
        EXPECT_EQ(save_all_asking_on_line(line.in, line.out), c.saved ? 0 : 1);
        EXPECT_EQ(a.saves, c.saved ? 1 : 0);
        EXPECT_EQ(line.asked(), c.asked);
    }
}

TEST_F(SaveAskingTest, OnTheLineAFailedSaveAsksAgain) {
    ChangedSection& a = add("a.bin", true, true);
    a.fails_before_success = 1;
    ChangedSection& b = add("b.bin", true, true);
    // The first two answers go to a.bin, whose first save fails; b.bin fails on the third and is
    // given up with n.
    LineAnswers line("y\ny\ny\nn\n");
    EXPECT_EQ(save_all_asking_on_line(line.in, line.out), 1);
    EXPECT_EQ(a.saves, 2);
    EXPECT_FALSE(a.is_modified());
    EXPECT_EQ(b.saves, 1);
    EXPECT_EQ(line.asked(), "save changes to a.bin: can't save a.bin\n"
                            "save changes to a.bin: save changes to b.bin: can't save b.bin\n"
                            "save changes to b.bin: ");
}

// A section whose save shows on standard error, where a dying process
// leaves its traces.
class LoudSection final : public MemSection {
  public:
    const char* error_message() const override { return nullptr; }
    const char* name() const override { return "loud.bin"; }
    void refresh() override {}
    bool read_byte(uint64_t, uint8_t&) override { return false; }
    bool write_byte(uint64_t, uint8_t) override { return false; }
    bool is_modified() const override { return modified_; }
    bool save() override {
        std::fputs("[saved]", stderr);
        modified_ = false;
        return true;
    }
    bool set_options(const char*, SharedStr&) override { return false; }

  private:
    bool modified_ = true;
};

TEST_F(SaveAskingTest, DecliningToRetryATooSmallScreenStillAsksToSave) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The block runs in a child process, so only its exit code and standard error can be checked.
    // Rewinding flushes the answers and resets the file offset, which descriptor 0 then shares. At
    // 30 columns, below the least of 40, the restart asks to retry: n declines, y saves. Code 3
    // instead of 0 shows that the restart itself ended the process before std::exit(0).
    EXPECT_EXIT(
        {
            std::FILE* answers = std::tmpfile();
            std::fputs("n\ny\n", answers);
            std::rewind(answers);
            ::dup2(::fileno(answers), 0);
            start(80, 24);
            screen_stop();
            term->resize_to(30, 24);
            address_space().sections.append(new LoudSection);
            screen_restart();
            std::exit(0);
        },
        ::testing::ExitedWithCode(3),
        "zv: screen too thin, retry: save changes to loud.bin: \\[saved\\]");
}
