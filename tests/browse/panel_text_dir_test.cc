// Text panels read from streams, directory panels, and opening a path.

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "browse/dir_reader.h"
#include "browse/line_dir_entry.h"
#include "browse/open_path.h"
#include "browse/panel_dir.h"
#include "browse/panel_text.h"
#include "panel_screen_fixture.h"
#include "support/temp_path.h"
#include "tui/key_codes.h"

namespace {

using Texts = std::vector<std::string>;

// Gives one string per line of the panel. A final newline starts one more, empty line, and empty
// input still gives a single empty line.
Texts read_text(const std::string& contents) {
    std::istringstream in(contents);
    PanelText p("x", in);
    Texts out;
    for (const Line* line : p.lines) out.emplace_back(line->text().c_str());
    return out;
}

TEST(PanelTextReading, LinesPiecesTabsAndBytes) {
    const std::string x500(500, 'x');
    // A Tab advances to the next multiple of 8: after "abc" it gives five spaces, and at column
    // 490 six, up to 496. Input is cut into pieces of 500 bytes before Tabs widen, so a Tab and
    // 495 x's are one piece, 503 wide, of which 500 are kept. A newline straight after a full
    // piece ends that piece and adds no empty line.
    const struct {
        std::string contents;
        Texts lines;
    } cases[] = {
        {"", {""}},
        {"abc", {"abc"}},
        {"abc\n", {"abc", ""}},
        {"a\n\nb\n", {"a", "", "b", ""}},
        {"abc\td", {"abc     d"}},
        {"\t|", {"        |"}},
        {"a\x07z\r\n", {"a.z.", ""}},
        {std::string("a\0b", 3), {"a.b"}},
        {std::string(1200, 'y') + "\n",
         {std::string(500, 'y'), std::string(500, 'y'), std::string(200, 'y'), ""}},
        {x500 + "\nz", {x500, "z"}},
        {x500, {x500}},
        {x500 + "ab", {x500, "ab"}},
        // Expansion stops before a Tab that would pass column 500; the
        // piece of 500 ends with it.
        {std::string(499, 'x') + "\tz", {std::string(499, 'x'), "z"}},
        {"\t" + std::string(495, 'x') + "\n", {std::string(8, ' ') + std::string(492, 'x'), ""}},
        {std::string(490, 'x') + "\tz", {std::string(496, 'x').replace(490, 6, 6, ' ') + "z"}},
    };
    for (const auto& c : cases) EXPECT_EQ(read_text(c.contents), c.lines) << c.contents.size();
}

TEST(PanelTextReading, EveryByteValueShowsPrintable) {
    std::string all;
    for (int c = 0; c < 256; ++c) {
        // Newline and Tab would change the number of lines and the width. The 254 bytes left fit
        // in one piece, so input and output match index by index.
        if (c != '\n' && c != '\t') all += char(c);
    }
    const Texts lines = read_text(all);
    ASSERT_EQ(lines.size(), 1u);
    ASSERT_EQ(lines[0].size(), all.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        const auto c = static_cast<unsigned char>(all[i]);
        EXPECT_EQ(lines[0][i], c >= 32 && c <= 126 ? char(c) : '.') << i;
    }
}

TEST(PanelTextReading, PanelsOfTheSameClassKeepTheName) {
    std::istringstream in("a\nb");
    PanelText p("help zv.hlp", in);
    // Set to show that title_prefix comes from the name given to the constructor, and that
    // make_empty does not carry the title over.
    p.title = "t";
    EXPECT_STREQ(p.title_prefix().c_str(), "help zv.hlp");
    std::unique_ptr<Panel> empty(p.make_empty());
    EXPECT_STREQ(empty->title_prefix().c_str(), "help zv.hlp");
    EXPECT_EQ(empty->line_count(), 0);
    EXPECT_STREQ(empty->title.c_str(), "");
    std::unique_ptr<Panel> copy(p.clone());
    EXPECT_STREQ(copy->title_prefix().c_str(), "help zv.hlp");
    EXPECT_EQ(copy->line_count(), 2);
    EXPECT_NE(dynamic_cast<PanelText*>(copy.get()), nullptr);
}

class PanelDirTest : public PanelScreenTest {
  protected:
    void SetUp() override {
        PanelScreenTest::SetUp();
        std::vector<char> name = temp_template("zv_dir_");
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        dir = name.data();
        std::filesystem::create_directory(dir + "/sub");
        // Each temporary stream is closed at the end of its statement, so the file is complete
        // before a test reads it.
        std::ofstream(dir + "/b") << "bee\n";
        std::ofstream(dir + "/a") << "one\ttwo";
        std::ofstream(dir + "/B") << "";
    }
    void TearDown() override {
        std::error_code ignored;
        // The overload with an error code does not throw for a file system error, so the base
        // TearDown still runs if something cannot be removed.
        std::filesystem::remove_all(dir, ignored);
        PanelScreenTest::TearDown();
    }
    std::unique_ptr<PanelDir> read_dir(const std::string& path) {
        // The reader ends with this function, so the panel has to take all its entries while it is
        // being constructed.
        DirReader reader;
        EXPECT_EQ(reader.open(path.c_str()), dir_ok);
        return std::make_unique<PanelDir>(path.c_str(), reader);
    }
    // The one panel the last action handed over.
    Panel& made() {
        EXPECT_EQ(pushed.size(), 1u);
        if (pushed.empty()) pushed.push_back(std::make_unique<Panel>("missing"));
        return *pushed.back();
    }

    std::string dir;
};

TEST_F(PanelDirTest, SortedEntriesWithTheirPrefix) {
    start();
    auto p = read_dir(dir);
    // Names sort by byte value, so "B" comes before "a", and directories are not grouped apart
    // from files.
    EXPECT_EQ(texts(*p), (Texts{".", "..", "B", "a", "b", "sub"}));
    auto* entry = static_cast<LineDirEntry*>(p->lines.nth(3));
    EXPECT_STREQ(entry->dir.c_str(), (dir + "/").c_str());
    EXPECT_STREQ(entry->key_hints().c_str(), ", Enter");
    EXPECT_STREQ(read_dir(dir + "/")->lines.head()->key_hints().c_str(), ", Enter");
    // The prefix has a single slash at its end whether or not the path was given with one. The
    // temporary panel lives until the whole comparison is done, so the pointer into its line stays
    // valid.
    EXPECT_STREQ(static_cast<LineDirEntry*>(read_dir(dir + "/")->lines.head())->dir.c_str(),
                 (dir + "/").c_str());
    EXPECT_STREQ(dir_entry_prefix("").c_str(), "");

    p->draw_title();
    // rfind with position 0 can match only at the start, so this checks how the title row begins.
    EXPECT_EQ(row(0).rfind("dir " + dir + " ", 0), 0u) << row(0);
    std::unique_ptr<Panel> empty(p->make_empty());
    EXPECT_STREQ(empty->title_prefix().c_str(), ("dir " + dir).c_str());
    std::unique_ptr<Panel> copy(p->clone());
    EXPECT_EQ(texts(*copy), texts(*p));
}

TEST_F(PanelDirTest, OpenPathGivesADirectoryOrATextPanel) {
    start();
    open_path(dir.c_str());
    Panel& d = made();
    EXPECT_STREQ(d.title_prefix().c_str(), ("dir " + dir).c_str());
    // The four entries made in SetUp, plus "." and "..".
    EXPECT_EQ(d.line_count(), 6);

    // made() expects exactly one panel, so the earlier one has to go first; `d` must not be used
    // after this.
    pushed.clear();
    open_path((dir + "/a").c_str());
    Panel& t = made();
    EXPECT_STREQ(t.title_prefix().c_str(), (dir + "/a").c_str());
    EXPECT_EQ(texts(t), Texts{"one     two"});
}

TEST_F(PanelDirTest, EnterOnAnEntryOpensIt) {
    start();
    // "sub" is empty, so only the two standard entries are listed and index 1 is "..".
    auto p = read_dir(dir + "/sub");
    ASSERT_EQ(texts(*p), (Texts{".", ".."}));
    (void)p->set_current(1, 21);
    EXPECT_EQ(press(*p, key_enter), 1);
    // Moved out so that the panel outlives the clear, which leaves `pushed` empty for the next
    // made().
    std::unique_ptr<Panel> parent = std::move(pushed.back());
    pushed.clear();
    // The entry name is joined to the directory as it stands, and ".." is not resolved.
    EXPECT_STREQ(parent->title_prefix().c_str(), ("dir " + dir + "/sub/..").c_str());
    EXPECT_EQ(texts(*parent), (Texts{".", "..", "B", "a", "b", "sub"}));

    (void)parent->set_current(4, 21);
    // Index 4 is the file "b". A plain newline opens the entry just as key_enter does.
    EXPECT_EQ(press(*parent, '\n'), 1);
    EXPECT_EQ(texts(made()), (Texts{"bee", ""}));
}

TEST_F(PanelDirTest, PathsThatCannotBeOpened) {
    start();
    open_path((dir + "/missing").c_str());
    EXPECT_EQ(status(), "can't stat file");
    // "a" is a regular file, so looking up a name below it fails at the same step as a missing
    // path.
    open_path((dir + "/a/x").c_str());
    EXPECT_EQ(status(), "can't stat file");

    // A directory that vanishes after it was listed.
    auto p = read_dir(dir + "/sub");
    std::filesystem::remove(dir + "/sub");
    // The current entry is ".", so the path tried lies inside the removed directory.
    EXPECT_EQ(press(*p, key_enter), 1);
    EXPECT_EQ(status(), "can't stat file");
    EXPECT_TRUE(pushed.empty());

    DirReader reader;
    EXPECT_EQ(reader.open((dir + "/missing").c_str()), dir_not_found);
    EXPECT_EQ(reader.open((dir + "/a").c_str()), dir_not_a_directory);
    // After a failed open the reader has no entries to give.
    EXPECT_EQ(reader.next(), nullptr);
    // The position in this array is the error code, so the order has to follow the codes.
    const char* messages[] = {"",
                              "general error",
                              "out of memory",
                              "not found",
                              "not a directory",
                              "access denied",
                              "out of resource"};
    for (int code = 0; code <= 6; ++code) EXPECT_STREQ(dir_error_message(code), messages[code]);
}

TEST_F(PanelDirTest, FilesAndDirectoriesThatDoNotOpen) {
    start();
    // A socket has a status but cannot be opened for reading.
    const std::string socket_path = dir + "/sock";
    const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path is a small fixed array; the strict comparison leaves room for the terminating zero
    // that strcpy writes.
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socket_path.c_str());
    // bind creates the socket's entry in the directory, and closing the descriptor does not remove
    // it; the directory's cleanup does.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    open_path(socket_path.c_str());
    close(fd);
    EXPECT_EQ(status(), "can't open file");

    // With no descriptor left, a directory does not open.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &old), 0);
    rlimit none = old;
    // Descriptors already open stay usable, but no new one can be had. Looking up a path's status
    // needs none, so the failure comes only when the directory is opened.
    none.rlim_cur = 0;
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &none), 0);
    open_path(dir.c_str());
    // Restored before the checks, and TearDown also needs descriptors to walk the directory it
    // removes.
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &old), 0);
    EXPECT_EQ(status(), "can't open directory: out of resource");
    EXPECT_TRUE(pushed.empty());
}

TEST_F(PanelDirTest, UnreadableDirectoryAndFile) {
    if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
    start();
    std::filesystem::create_directory(dir + "/locked");
    // The status can still be read, since that needs access to the parent only, so the failure
    // comes from the open.
    std::filesystem::permissions(dir + "/locked", std::filesystem::perms::none);
    open_path((dir + "/locked").c_str());
    EXPECT_EQ(status(), "can't open directory: access denied");
    std::filesystem::permissions(dir + "/a", std::filesystem::perms::none);
    open_path((dir + "/a").c_str());
    EXPECT_EQ(status(), "can't open file");
    // Access is given back so that remove_all can open the directory. The file "a" can stay as it
    // is, because removing it depends on its parent's permissions.
    std::filesystem::permissions(dir + "/locked", std::filesystem::perms::owner_all);
    EXPECT_TRUE(pushed.empty());
}

} // namespace
