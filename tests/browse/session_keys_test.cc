/*
 * Presses keys in a running browser and checks the message that comes back together with the
 * panels and settings left behind. A test calls start() first, then press(), whose optional second
 * argument is the text typed in answer to the question that the key asks; type_esc() queues an Esc
 * for the next question instead. Panels are read through current_panel() and depth(), and options
 * through settings(), which successive presses share, so later expectations in a test build on
 * earlier ones. Files that the browser opens or saves are real ones in temporary directories.
 */
#include <unistd.h>

#include <fstream>
#include <string>

#include "browse/panel.h"
#include "browser_fixture.h"
#include "mem/address_space.h"
#include "support/temp_path.h"
#include "tui/key_codes.h"
#include "tui/screen.h"
#include "tui/slide_matchers.h"

namespace {

// The characters are copied out of the joined temporary before the full expression ends, so the
// result stays valid after the panel is popped.
std::string title_of(const Panel* p) {
    return std::string((p->title_prefix() + p->title).c_str());
}

// A file in a fresh temporary directory, removed with it.
class TempFile {
  public:
    TempFile(const char* name, const std::string& text) {
        // mkdtemp writes the final name into its argument, so the template has to be a writable
        // buffer and not a literal.
        std::vector<char> dir = temp_template("zv-keys-");
        dir_ = ::mkdtemp(dir.data());
        path = dir_ + "/" + name;
        // The unnamed stream is closed at the end of this statement, so the text is on disk before
        // a test opens the path.
        std::ofstream(path) << text;
    }
    ~TempFile() {
        // The file goes first because rmdir removes only an empty directory.
        std::remove(path.c_str());
        ::rmdir(dir_.c_str());
    }
    std::string dir() const { return dir_; }
    // Tests store c_str() of this in settings, which keep a bare pointer, so the object has to
    // live as long as keys that use it are pressed.
    std::string path;

  private:
    std::string dir_;
};

} // namespace

TEST_F(BrowserTest, SwitchingAndCopyingSessions) {
    start();
    // Nothing has been switched yet, so there is no session to copy from.
    EXPECT_EQ(press(key_alt_letter('C')), "no previous session");
    EXPECT_EQ(press(key_alt_digit(1)), "already on session 1");
    EXPECT_EQ(press(key_alt_digit(2)), "switching to session 2");
    EXPECT_EQ(sessions().current_session, 2);
    press(key_alt_letter('K'));
    press(key_alt_letter('M'));
    // The starting panel plus the two lists opened by Alt-K and Alt-M.
    EXPECT_EQ(depth(2), 3);
    press(key_alt_digit(1));
    EXPECT_EQ(sessions().previous_session, 2);
    EXPECT_EQ(press(key_alt_letter('C')), "copied session 2");
    // An assertion, because top->below is dereferenced further down. The copy replaces the single
    // panel of session 1 rather than adding to it: 1 becomes 3, not 4.
    ASSERT_EQ(depth(1), 3);
    Panel* top = current_panel();
    // Copying makes new panels. They keep levels 0 to 2 but carry the number of the session they
    // now belong to, and session 2 keeps its own three.
    EXPECT_NE(top, sessions().stacks[2]);
    EXPECT_EQ(title_of(top), "power address slide matchers");
    EXPECT_EQ(top->level, 2);
    EXPECT_EQ(top->session, 1);
    EXPECT_EQ(top->below->level, 1);
    EXPECT_EQ(depth(2), 3);
}

TEST_F(BrowserTest, EscLeavesPanelsButNeverTheStartingOne) {
    start();
    Panel* first = current_panel();
    // At level 0 Esc is accepted without a message and leaves the panel in place.
    EXPECT_EQ(press(key_esc), "");
    EXPECT_EQ(current_panel(), first);
    press(key_alt_letter('K'));
    press(key_alt_letter('F'));
    press(key_alt_letter('M'));
    // Three lists on top of the starting panel make a depth of 4, and F4 takes off one. Alt-Z then
    // drops the remaining two in one go, and answers the same when there is nothing left to drop.
    EXPECT_EQ(press(key_f(4)), "");
    EXPECT_EQ(depth(1), 3);
    EXPECT_EQ(press(key_alt_letter('Z')), "back to initial nesting level");
    EXPECT_EQ(current_panel(), first);
    EXPECT_EQ(press(key_alt_letter('Z')), "back to initial nesting level");
}

TEST_F(BrowserTest, UnboundKeysAreNotValid) {
    start();
    for (int key : {key_meta_other, key_ctrl('G'), key_f(7), key_alt_letter('Q')})
        EXPECT_EQ(press(key), "keystroke not valid at this time") << key_name(key);
    // A result of 1 means that the browser goes on; 0 is what an agreed q gives.
    EXPECT_EQ(last_result, 1);
}

TEST_F(BrowserTest, SettingToggles) {
    start();
    const struct {
        int key;
        // A pointer to member lets one loop read whichever flag belongs to the key.
        bool Settings::*flag;
        const char* on;
        const char* off;
    } cases[] = {
        {'A', &Settings::show_addresses, "addresses shown", "addresses not shown"},
        {'O', &Settings::show_offsets, "offsets shown", "offsets not shown"},
        {'L', &Settings::show_lengths, "lengths shown", "lengths not shown"},
        {'I', &Settings::show_indices, "indices shown", "indices not shown"},
        {key_alt_letter('Y'), &Settings::symbolic_addresses, "addresses shown symbolic",
         "addresses shown in hex"},
        {key_alt_letter('J'), &Settings::lj_long_form, "lj shown in long form",
         "lj shown in short form"},
        {'&', &Settings::show_pointer_values, "pointer values shown", "pointer values not shown"},
        {'|', &Settings::show_map_bars, "mappings show with |s", "mappings not shown with |s"},
        {'Y', &Settings::disasm_stop_on_symbol, "disassembly stops when symbolic address changes",
         "disassembly does not stop when symbolic address changes"},
    };
    for (const auto& c : cases) {
        // The starting value is read, not assumed, so the test holds whatever the defaults are.
        // Two presses bring the flag back, and the message has to name the state just entered.
        const bool before = settings().*c.flag;
        EXPECT_EQ(press(c.key), before ? c.off : c.on) << key_name(c.key);
        EXPECT_NE(settings().*c.flag, before);
        EXPECT_EQ(press(c.key), before ? c.on : c.off) << key_name(c.key);
        EXPECT_EQ(settings().*c.flag, before);
    }
}

TEST_F(BrowserTest, IndexBasesAndColourSchemes) {
    start();
    const struct {
        char letter;
        uint32_t base;
        const char* message;
    } bases[] = {
        {'A', index_ascii, "indices shown in ASCII"},
        {'E', index_ebcdic, "indices shown in EBCDIC"},
        {'B', index_binary, "indices shown in binary"},
        {'O', index_octal, "indices shown in octal"},
        {'D', index_decimal, "indices shown in decimal"},
        {'H', index_hex, "indices shown in hex"},
    };
    for (const auto& b : bases) {
        EXPECT_EQ(press(key_alt_letter(b.letter)), b.message);
        EXPECT_EQ(settings().index_base, b.base);
    }
    // Scheme n is on Alt with function key n + 1, so this order presses F4, F1, F3 and F2.
    // Neighbouring entries differ, so a press that changed nothing would show.
    for (int scheme : {3, 0, 2, 1}) {
        EXPECT_EQ(press(key_alt + key_f(scheme + 1)), "changed colour scheme");
        EXPECT_EQ(settings().colour_scheme, scheme);
    }
}

TEST_F(BrowserTest, LimitsAskedForKeepTheirRanges) {
    start();
    // The rows run in order and each starts from the value the one before left. A dot stands for
    // the present limit, so .-63 turns 64 into 1. -1 is too deep, not too shallow, because it
    // wraps to a huge unsigned number. The accepted ranges are 1 to 64 for the depth and 256 to
    // 65536 for the lines, ends included, and a refused answer leaves the limit alone.
    const struct {
        int key;
        const char* typed;
        const char* message;
        uint32_t Settings::*limit;
        uint32_t expected;
    } cases[] = {
        {'%', "64\r", "", &Settings::max_depth, 64},
        {'%', "65\r", "too deep", &Settings::max_depth, 64},
        {'%', "0\r", "too shallow", &Settings::max_depth, 64},
        {'%', ".\r", "", &Settings::max_depth, 64},
        {'%', "-1\r", "too deep", &Settings::max_depth, 64},
        {'%', ".-63\r", "", &Settings::max_depth, 1},
        {'^', "256\r", "", &Settings::max_lines, 256},
        {'^', "65537\r", "too many", &Settings::max_lines, 256},
        {'^', "255\r", "too few", &Settings::max_lines, 256},
        {'^', "65536\r", "", &Settings::max_lines, 65536},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(press(c.key, c.typed), c.message) << c.typed;
        EXPECT_EQ(settings().*c.limit, c.expected) << c.typed;
    }
    EXPECT_EQ(press('#', "8\r"), "");
    EXPECT_EQ(settings().step_delta, 8u);
    // The dot is the step of 8 set just before, which gives 16.
    EXPECT_EQ(press('#', ". * 2\r"), "");
    EXPECT_EQ(settings().step_delta, 16u);
    for (int key : {'#', '%', '^'}) {
        // The Esc has to be queued before the key, since press() runs the question to its end. The
        // values checked after the loop show that aborting changes nothing.
        type_esc();
        EXPECT_EQ(press(key), "aborted");
    }
    EXPECT_EQ(settings().step_delta, 16u);
    EXPECT_EQ(settings().max_depth, 1u);
}

TEST_F(BrowserTest, ListPanels) {
    start();
    press(key_alt_letter('K'));
    EXPECT_EQ(title_of(current_panel()), "sessions");
    std::vector<std::string> lines = texts(*current_panel());
    // Every session's rule and its one panel, a closing rule and the note.
    ASSERT_EQ(lines.size(), 10u * 2 + 2);
    // Three dashes and the 11 characters of the name make 14, and 65 more dashes fill the rule to
    // 79.
    EXPECT_EQ(lines[0], "---" + std::string(" session 0 ") + std::string(79 - 14, '-'));
    EXPECT_EQ(lines[0].size(), 79u);
    EXPECT_EQ(lines[2].substr(0, 14), "--- session 1 ");
    EXPECT_EQ(lines[3], "  members of main at 0x00000000");
    EXPECT_EQ(lines[20], std::string(79, '-'));
    EXPECT_EQ(lines[21], "Note: this list only valid at time of creation");

    press(key_alt_letter('M'));
    EXPECT_EQ(title_of(current_panel()), "power address slide matchers");
    lines = texts(*current_panel());
    ASSERT_EQ(lines.size(), 12u);
    EXPECT_EQ(lines[0], " 1 : disabled :");
    EXPECT_EQ(lines[11], "12 : disabled :");

    press(key_alt_letter('F'));
    EXPECT_EQ(title_of(current_panel()), "memory sections");
    // Compared with the live count, since the number of sections depends on what the fixture has
    // set up.
    EXPECT_EQ(current_panel()->line_count(), address_space().sections.count());
}

TEST_F(BrowserTest, SlideMatcherPatternsFromShiftedFunctionKeys) {
    start();
    // Function keys count from 1 and matchers from 0, so Shift-F12 reaches matcher 11. An empty
    // answer switches the matcher off instead of setting an empty pattern.
    EXPECT_EQ(press(key_shift + key_f(12), "abc\r"), "pattern set");
    EXPECT_TRUE(slide_matcher(11).is_set());
    EXPECT_STREQ(slide_matcher(11).text(), "abc");
    EXPECT_EQ(press(key_shift + key_f(12), "\r"), "pattern not set");
    EXPECT_FALSE(slide_matcher(11).is_set());
    slide_matcher(11).unset();
}

TEST_F(BrowserTest, HelpAndInitialisationFiles) {
    start();
    settings().program_path = "";
    EXPECT_EQ(press(key_f(1)), "can't locate help file");
    settings().inifile_path = nullptr;
    EXPECT_EQ(press(key_f(2)), "can't locate initialisation file");
    // Neither failed open may leave a panel behind.
    EXPECT_EQ(depth(1), 1);

    TempFile help("zv.hlp", "MOVING\n  Up, Down\n");
    // The help file is found through the program's path, so a program name in the same directory
    // is enough; no such program has to exist.
    const std::string program = help.dir() + "/zv";
    settings().program_path = program.c_str();
    EXPECT_EQ(press(key_f(1)), "");
    EXPECT_EQ(title_of(current_panel()), "help " + help.path);
    // A text panel ends with the empty line after the last line end.
    EXPECT_EQ(texts(*current_panel()), (std::vector<std::string>{"MOVING", "  Up, Down", ""}));

    TempFile ini("x.ini", "def main { n8 \"a\"; }\n");
    settings().inifile_path = ini.path.c_str();
    EXPECT_EQ(press(key_f(2)), "");
    EXPECT_EQ(title_of(current_panel()), "inifile " + ini.path);
    EXPECT_EQ(depth(1), 3);
    // A directory can exist under the given name and still not be a file to show, so it gets the
    // same message as a missing one.
    const std::string not_a_file = help.dir();
    settings().inifile_path = not_a_file.c_str();
    EXPECT_EQ(press(key_f(2)), "can't locate initialisation file");

    // Esc at the file question gives an empty message here, not "aborted", so the depth is what
    // tells it apart from a file that was opened.
    type_esc();
    EXPECT_EQ(press(key_alt_letter('V')), "");
    EXPECT_EQ(depth(1), 3);
    EXPECT_EQ(press(key_alt_letter('V'), ini.path + "\r"), "");
    EXPECT_EQ(depth(1), 4);
}

TEST_F(BrowserTest, RestrictedModeRefusesTheShell) {
    start();
    // Set after start(), so the mode has to be looked up when the key is pressed.
    settings().restricted = true;
    EXPECT_EQ(press('!'), "restricted mode, shelling out disabled");
    EXPECT_EQ(term->input.bytes_left(), 0u);
}

TEST_F(BrowserTest, RefreshAndDataKeysWithoutContext) {
    start();
    EXPECT_EQ(press('R'), "refreshed data and screen");
    EXPECT_EQ(press('r'), "refreshed screen");
    EXPECT_EQ(press('D'), "no disassembler installed");
    EXPECT_EQ(press('C'), "no disassembler installed");
    type_esc();
    EXPECT_EQ(press('?'), "aborted");
    // An unknown name ends the command before an address is asked for, so one answer is enough; a
    // known one takes a second answer, here 4, and opens a panel.
    EXPECT_EQ(press('@', "nothing\r"), "unknown def");
    EXPECT_EQ(press('@', "main\r4\r"), "");
    EXPECT_EQ(depth(1), 2);
    EXPECT_EQ(press(key_ctrl('U')), "");
    EXPECT_EQ(press(key_ctrl('V')), "");
}

TEST_F(BrowserTest, AutomaticRefreshRunsUntilEsc) {
    start();
    type_esc();
    EXPECT_EQ(press(key_alt_letter('U')), "");
    // The interval is a position in a list of times, not a time: 4 is 1s and 0, reached by four
    // Left keys, is 50ms. So the 0 expected below does not mean that refreshing is off.
    EXPECT_EQ(settings().refresh_interval, 4u);
    // Four Left keys move from 1s to 50ms; the x typed before is discarded.
    term->input.type("\x1b[D\x1b[D\x1b[D\x1b[D\rx\x1b");
    EXPECT_EQ(press(key_alt_letter('U')), "auto-refreshing stopped");
    EXPECT_EQ(settings().refresh_interval, 0u);
    EXPECT_TRUE(term->input.exhausted());
}

TEST_F(BrowserTest, LeavingAsksFirst) {
    start();
    // Both n and Esc keep the browser running. An empty answer takes the default, which is yes,
    // and with nothing to save no second question follows.
    press('q', "n\r");
    EXPECT_EQ(last_result, 1);
    type_esc();
    press(key_alt_letter('X'));
    EXPECT_EQ(last_result, 1);
    EXPECT_EQ(press('q', "\r"), "no unsaved changes to memory sections");
    EXPECT_EQ(last_result, 0);
}

TEST_F(BrowserTest, LeavingWithUnsavedChangesKeepsThemUntilSaved) {
    TempFile data("data.bin", "ABCD");
    start();
    SharedStr message;
    // The file's four bytes are placed at 0x100, so storing Z there replaces the A in memory while
    // the file still holds ABCD.
    ASSERT_TRUE(address_space().add_memory_argument((data.path + "@0x100").c_str(), message));
    ASSERT_TRUE(address_space().store_byte(0x100, 'Z'));
    // Yes to leaving, then Esc at the save question: the browser stays.
    term->input.type("\r");
    type_esc();
    press('q');
    EXPECT_EQ(last_result, 1);
    EXPECT_EQ(row(2), "aborted");
    // Each check opens the file anew, so it sees what is on disk at that moment and not an earlier
    // buffer.
    std::ifstream unchanged(data.path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(unchanged), {}), "ABCD");
    // Yes and yes: saved, and the loop may end.
    press('q', "\r\r");
    EXPECT_EQ(last_result, 0);
    std::ifstream saved(data.path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "ZBCD");
    // The address space outlives the test, so the section is dropped before its file is deleted.
    address_space().destroy_all();
}

TEST_F(BrowserTest, ResizeRestartsTheScreenAndFixesEveryStack) {
    start();
    press(key_alt_letter('K'));
    Panel* list = current_panel();
    list->set_current(20, 21);
    EXPECT_EQ(list->top(), 0);
    term->resize_to(60, 10);
    EXPECT_EQ(press(key_resize), "resized");
    EXPECT_EQ(screen_columns(), 60);
    EXPECT_EQ(screen_lines(), 10);
    EXPECT_EQ(list->top(), 20 - 7 + 1);
}
