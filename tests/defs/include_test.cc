/*
 * Checks how one definition source pulls in another: where a file name is looked up, what is
 * reported when nothing opens, and which state crosses from one file into the next. Each test
 * writes small files into its own temporary directory, parses a main text that includes them, then
 * compares the messages and looks up the resulting constants. The definition tables and the
 * environment belong to the whole process, so the fixture resets them around each test, and a test
 * checks one parse before it starts the next.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "base/process_state.h"
#include "defs_test_util.h"
#include "support/temp_path.h"

namespace {

// A fresh directory of include files, removed afterwards; ZVINCLUDE and
// PATH are restored.
class Includes : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the end of the template in place, so it needs a writable buffer, and
        // the real name can be read from it only after the call.
        auto pattern = temp_template("zv_defs_");
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern.data();
        if (const char* p = std::getenv("PATH")) saved_path = p;
        unsetenv("ZVINCLUDE");
        reset_process_state();
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        setenv("PATH", saved_path.c_str(), 1);
        unsetenv("ZVINCLUDE");
        reset_process_state();
    }
    void write(const std::string& name, const std::string& text) {
        std::ofstream out(dir + "/" + name);
        out << text;
    }
    ParseResult parse_with_path(const std::string& text, const std::string& include_dir) {
        // One test may parse several texts, so each parse here starts from fresh tables.
        reset_def_tables();
        std::istringstream in(text);
        std::ostringstream messages;
        Parser p(in, messages, "t.ini");
        // The directories must be known before parse_file, which opens the includes as it meets
        // them. The argument may be a list separated by colons.
        if (!include_dir.empty()) p.add_include_dir(include_dir);
        bool ok = p.parse_file();
        return {ok, messages.str()};
    }

    std::string dir;
    std::string saved_path;
};

} // namespace

TEST_F(Includes, FoundAlongTheSearchPath) {
    write("a.ini", "set a 1\n");
    mkdir((dir + "/sub").c_str(), 0700);
    write("sub/b.ini", "set b 2\n");
    // A full path needs no search. The statement behind the include, on the same line, shows that
    // the rest of that line is still read afterwards.
    ParseResult r = parse_init("include \"" + dir + "/a.ini\" set after 3");
    EXPECT_TRUE(r.ok) << r.messages;
    EXPECT_NE(find_var("a"), nullptr);
    EXPECT_NE(find_var("after"), nullptr);

    // The include path; an entry ending in / gives a doubled / that still opens.
    r = parse_with_path("include \"b.ini\"", "/nonexistent:" + dir + "/sub/");
    EXPECT_TRUE(r.ok) << r.messages;
    EXPECT_NE(find_var("b"), nullptr);

    // b.ini lies only in sub and no include directory is given, so the variable alone can lead to
    // it.
    setenv("ZVINCLUDE", (dir + "/sub").c_str(), 1);
    r = parse_init("include \"b.ini\"");
    EXPECT_TRUE(r.ok) << r.messages;
    unsetenv("ZVINCLUDE");

    // With ZVINCLUDE gone, PATH is the last place that can lead to a.ini. Its first entry does not
    // exist, so the search has to go on to the second.
    setenv("PATH", ("/nonexistent:" + dir).c_str(), 1);
    r = parse_init("include \"a.ini\"");
    EXPECT_TRUE(r.ok) << r.messages;

    // A directory of the name is not a file to include.
    r = parse_with_path("include \"sub\"", dir);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, "t.ini(1:13) Error: Can't open nested file sub\n");
}

TEST_F(Includes, Diagnostics) {
    // The blank line and the indent make the expected position 3:9 depend on counting both: the
    // second x is refused once its value, the ninth character, has been read.
    write("bad.ini", "set x 1\n\n  set x 2\n");
    struct {
        std::string text;
        bool ok;
        std::string messages;
    } cases[] = {
        {"include \"missing.ini\"", false,
         "t.ini(1:21) Error: Can't open nested file missing.ini\n"},
        {"tryinclude \"missing.ini\" set y 1", true,
         "t.ini(1:24) Warning: Couldn't open missing.ini, proceeding\n"},
        {"include 5", false, "t.ini(1:9) Error: Expected a filename, found 5\n"},
        {"include \"" + dir + "/bad.ini\"", false,
         dir + "/bad.ini(3:9) Error: x multiply defined\n"},
    };
    // PATH is searched for includes too, so it is pointed at nothing to keep a stray missing.ini
    // from being found.
    setenv("PATH", "/nonexistent", 1);
    for (const auto& c : cases) {
        ParseResult r = parse_init(c.text);
        EXPECT_EQ(r.ok, c.ok) << c.text;
        EXPECT_EQ(r.messages, c.messages) << c.text;
    }
}

// The conditional opened in defs.ini is closed by the main text, and the name defined there is
// tested there: both outlive the end of the included file.
TEST_F(Includes, DirectivesCarryAcrossFiles) {
    write("defs.ini", "$define FROM_INCLUDE\n$ifdef UNIX\n");
    ParseResult r = parse_with_path("include \"defs.ini\"\n"
                                    "set inside 1\n"
                                    "$endif\n"
                                    "$ifdef FROM_INCLUDE\nset seen 1\n$endif\n",
                                    dir);
    EXPECT_TRUE(r.ok) << r.messages;
    EXPECT_NE(find_var("seen"), nullptr);
    EXPECT_NE(find_var("inside"), nullptr);
}

TEST_F(Includes, IncludeFromAnExpansionThatReadTheEndOfAFile) {
    // The call ends f.ini: its expansion reads f's end of input as the
    // symbol after the call and delivers it after the include of g.ini,
    // which must not take it for its own end.
    write("g.ini", "set from_g 1\n");
    write("f.ini", "m\n");
    ParseResult r =
        parse_with_path("defm m include \"g.ini\" endm\ninclude \"f.ini\"\nset after 1", dir);
    EXPECT_TRUE(r.ok) << r.messages;
    EXPECT_NE(find_var("from_g"), nullptr);
    EXPECT_NE(find_var("after"), nullptr);
}

TEST_F(Includes, NestingStopsAtTwentyLevels) {
    // f1 ... f21, each including the next; the main text includes f1.
    for (int i = 1; i <= 21; ++i)
        write("f" + std::to_string(i), "include \"f" + std::to_string(i + 1) + "\"\n");
    write("f22", "set deepest 1\n");
    ParseResult r = parse_with_path("include \"f1\"", dir);
    EXPECT_FALSE(r.ok);
    // The main text opens f1 as level one, so f20 is level twenty and its include of f21 is
    // refused. The position is in f20, at the closing quote in column 13.
    EXPECT_EQ(r.messages, dir + "/f20(1:13) Too many levels of source file inclusion\n");
    // Twenty levels are fine.
    write("f20", "set deepest 1\n");
    // The rewritten f20 includes nothing more, so the chain now ends exactly at the limit and all
    // twenty files return to the main text.
    r = parse_with_path("include \"f1\" set after 1", dir);
    EXPECT_TRUE(r.ok) << r.messages;
    EXPECT_NE(find_var("deepest"), nullptr);
    EXPECT_NE(find_var("after"), nullptr);
}
