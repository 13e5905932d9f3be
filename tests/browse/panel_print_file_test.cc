// p and Ctrl-P: the panel printed to a file created or appended to, and
// every way that can fail.

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/settings.h"
#include "browse/line_text.h"
#include "panel_screen_fixture.h"
#include "support/temp_path.h"
#include "tui/key_codes.h"

namespace {

class PanelPrintFileTest : public PanelScreenTest {
  protected:
    void SetUp() override {
        PanelScreenTest::SetUp();
        // mkdtemp writes the final name into its argument, so it needs a writable buffer, and dir
        // can be read from it only after the call.
        std::vector<char> name = temp_template("zv_print_");
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        dir = name.data();
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        PanelScreenTest::TearDown();
    }
    // A file that cannot be opened reads as "", which no expected text here equals.
    static std::string contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream out;
        out << in.rdbuf();
        return out.str();
    }
    // What print_to writes for the panel "t" with lines "a" and "b".
    static std::string printed() { return "\n=== t " + std::string(499 - 6, '=') + "\n\na\nb\n"; }

    std::string dir;
};

TEST_F(PanelPrintFileTest, CreatesThenAppends) {
    start();
    auto p = with_lines({"a", "b"});
    const std::string path = dir + "/out.log";
    // Two prompts are answered: the path, then "n" to start a new file. Enter alone at the second
    // prompt appends instead.
    EXPECT_EQ(press(*p, 'p', path + "\rn\r"), 1);
    EXPECT_EQ(status(), "wrote ok");
    EXPECT_EQ(contents(path), printed());
    // The typed path is kept in the settings, which is where Ctrl-P below gets its file.
    EXPECT_STREQ(settings().print_file, path.c_str());

    EXPECT_EQ(press(*p, 'p', path + "\r\r"), 1);
    EXPECT_EQ(status(), "appended ok");
    EXPECT_EQ(contents(path), printed() + printed());

    // No answers are queued, because Ctrl-P asks nothing and appends to the remembered file.
    EXPECT_EQ(press(*p, key_ctrl('P')), 1);
    EXPECT_EQ(status(), "appended ok");
    EXPECT_EQ(contents(path), printed() + printed() + printed());

    // With "n" an existing file is replaced, so three copies shrink back to one.
    EXPECT_EQ(press(*p, 'p', path + "\rn\r"), 1);
    EXPECT_EQ(contents(path), printed());
}

TEST_F(PanelPrintFileTest, TheNameIsOpenedExactlyAsTyped) {
    start();
    auto p = with_lines({"a", "b"});
    // A shell would expand or split this name; here each character must reach the file system
    // unchanged.
    const std::string name = "~ $HOME `x` *;$(y)";
    EXPECT_EQ(press(*p, 'p', dir + "/" + name + "\rn\r"), 1);
    EXPECT_EQ(status(), "wrote ok");
    EXPECT_EQ(contents(dir + "/" + name), printed());
    // Counting the entries shows that no second file came from some part of the name.
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir)) {
        (void)e;
        ++entries;
    }
    EXPECT_EQ(entries, 1);
}

TEST_F(PanelPrintFileTest, FilesThatCannotBeOpened) {
    start();
    auto p = with_lines({"a", "b"});
    const std::string missing = dir + "/no/such/dir/out.log";
    EXPECT_EQ(press(*p, 'p', missing + "\rn\r"), 1);
    EXPECT_EQ(status(), "can't create file");
    EXPECT_EQ(press(*p, 'p', missing + "\r\r"), 1);
    EXPECT_EQ(status(), "can't open file");
    EXPECT_EQ(press(*p, 'p', dir + "\rn\r"), 1); // a directory
    EXPECT_EQ(status(), "can't create file");
    EXPECT_EQ(press(*p, 'p', "\rn\r"), 1);
    EXPECT_EQ(status(), "can't create file");

    // Set directly, so that Ctrl-P meets the missing directory without a prompt. It gives the same
    // message as the append above.
    settings().set_print_file(missing.c_str());
    EXPECT_EQ(press(*p, key_ctrl('P')), 1);
    EXPECT_EQ(status(), "can't open file");
}

TEST_F(PanelPrintFileTest, AFailedWriteIsReported) {
    // Never made here: the test would create a plain file in its place.
    struct stat full {};
    // On Linux this device opens normally and fails writes as if the disk were full, so the error
    // comes after the open. A regular file of that name would accept the write, hence the check
    // for a character device.
    if (stat("/dev/full", &full) != 0 || !S_ISCHR(full.st_mode)) GTEST_SKIP() << "no /dev/full";
    start();
    auto p = with_lines({"a", "b"});
    EXPECT_EQ(press(*p, 'p', "/dev/full\rn\r"), 1);
    EXPECT_EQ(status(), "can't write to file");
    // The failed write still left /dev/full as the remembered file, so Ctrl-P fails in the same
    // way.
    EXPECT_EQ(press(*p, key_ctrl('P')), 1);
    EXPECT_EQ(status(), "can't write to file");
}

TEST_F(PanelPrintFileTest, TheFileSizeLimitIsAFailedWrite) {
    start();
    auto p = with_lines({"a", "b"});
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // Only the soft limit is lowered, so it can be raised again without privileges. The whole
    // print is 506 bytes, well over 100. Writing past the limit also raises SIGXFSZ, whose default
    // action would end the process before any status is shown.
    small.rlim_cur = 100;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const int32_t consumed = press(*p, 'p', dir + "/big.log\rn\r");
    // Restored before the results are checked: the limit holds for the whole process and would hit
    // later writes too.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old), 0);
    EXPECT_EQ(consumed, 1);
    EXPECT_EQ(status(), "can't write to file");
}

TEST_F(PanelPrintFileTest, AbandonedPromptsWriteNothing) {
    start();
    auto p = with_lines({"a", "b"});
    const std::string path = dir + "/out.log";
    type_esc();
    EXPECT_EQ(press(*p, 'p'), 1);
    EXPECT_EQ(status(), "aborted");
    // Here the path is accepted and Esc answers the second prompt.
    term->input.type(path + "\r");
    type_esc();
    EXPECT_EQ(press(*p, 'p'), 1);
    EXPECT_EQ(status(), "aborted");
    // The path typed above was not remembered, since the name is stored only once the second
    // prompt is answered.
    EXPECT_STREQ(settings().print_file, "zv.log");
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(PanelPrintFileTest, LongTitlesAndEveryByteValue) {
    start();
    std::string all;
    // Starts at 1 because a zero byte would end the C string given to LineText.
    for (int c = 1; c < 256; ++c) all += char(c);
    Panel p(std::string(600, 'T').c_str());
    p.add_line(new LineText((all + all + all).c_str()));
    const std::string path = dir + "/bytes.log";
    EXPECT_EQ(press(p, 'p', path + "\rn\r"), 1);
    std::string shown;
    for (int c = 1; c < 256; ++c) shown += c >= 32 && c <= 126 ? char(c) : '.';
    // The title is cut to 495 characters, which with "=== " makes 499. The line has 3 * 255 = 765
    // characters and is cut to 500.
    const std::string expected =
        "\n=== " + std::string(495, 'T') + "\n\n" + (shown + shown + shown).substr(0, 500) + "\n";
    EXPECT_EQ(contents(path), expected);
}

} // namespace
