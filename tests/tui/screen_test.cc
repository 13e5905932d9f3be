/*
 * Drives the screen layer against an in-memory terminal and compares what it drew, where the
 * cursor stands and which keys come back. Output goes through a current position and attribute
 * that successive calls share, so the order of moves, attribute changes and writes decides each
 * expected cell. Keys are scripted with term->input before the call that reads them. Positions are
 * given as column, row to move_to(), but as row, column to look_at() and in the refresh_cursor()
 * pair.
 */
#include "screen_fixture.h"

#include "base/hooks.h"
#include "tui/colour_schemes.h"
#include "tui/key_codes.h"

#include <string>

TEST_F(ScreenTest, SizeProblems) {
    // Widths from 40 to 240 and heights from 6 to 150 pass. The width is judged first: 241 x 2 is
    // reported as too wide, not as having too few lines.
    const struct {
        int columns, lines;
        const char* problem;
    } cases[] = {
        {39, 24, "screen too thin"},
        {40, 6, nullptr},
        {240, 150, nullptr},
        {241, 24, "screen too wide"},
        {40, 5, "screen has too few lines"},
        {80, 151, "screen has too many lines"},
        {1, 1, "screen too thin"},
        {500, 300, "screen too wide"},
        {241, 2, "screen too wide"},
    };
    for (const auto& c : cases) {
        start(c.columns, c.lines);
        const char* problem = screen_size_problem();
        EXPECT_STREQ(problem ? problem : "", c.problem ? c.problem : "")
            << c.columns << "x" << c.lines;
        // The next start() destroys the backend this screen runs on, so the screen has to stop
        // before that.
        screen_stop();
    }
}

TEST_F(ScreenTest, RequiredSizeMustMatch) {
    term = std::make_unique<MemoryBackend>(80, 24);
    install_backend(term.get());
    // A nonzero argument demands exactly that size, while 0 accepts whatever the terminal has.
    EXPECT_FALSE(screen_start(81, 0));
    EXPECT_FALSE(term->running());
    EXPECT_FALSE(screen_start(0, 25));
    EXPECT_TRUE(screen_start(80, 24));
    EXPECT_EQ(screen_columns(), 80);
    EXPECT_EQ(screen_lines(), 24);
}

TEST_F(ScreenTest, AFailedStartFailsWithoutHooks) {
    term = std::make_unique<MemoryBackend>(80, 24);
    install_backend(term.get());
    term->fail_next_start();
    EXPECT_FALSE(screen_start(0, 0));
    EXPECT_EQ(hooks().restore_terminal, nullptr);
    screen_stop(); // harmless before any start
    // A start that failed is not counted.
    EXPECT_EQ(term->starts(), 0);
}

TEST_F(ScreenTest, StartInstallsTheHooksAndStopRemovesThem) {
    start();
    EXPECT_NE(hooks().restore_terminal, nullptr);
    status_message("from below");
    EXPECT_EQ(trimmed(2), "from below");
    term->input.type("\x1b");
    EXPECT_TRUE(interrupted());
    // Stops the screen through the installed hook, after which the hooks are empty again.
    restore_terminal();
    EXPECT_FALSE(term->running());
    EXPECT_EQ(hooks().restore_terminal, nullptr);
    EXPECT_EQ(hooks().interrupted, nullptr);
    EXPECT_EQ(hooks().show_status, nullptr);
    screen_stop(); // twice is harmless
}

TEST_F(ScreenTest, StartAndStopClearInWhiteOnBlack) {
    start();
    set_attribute(0x246);
    put_text("left over");
    screen_stop();
    EXPECT_EQ(current_attribute(), 0x007);
    EXPECT_EQ(trimmed(0), "");
    EXPECT_FALSE(term->running());
}

TEST_F(ScreenTest, ColourPairsUseTheTerminalsColourNumbers) {
    start();
    // Pair (7 - f) * 8 + b: blue (terminal 4) on red (terminal 1).
    EXPECT_EQ(term->pair_colours((7 - 1) * 8 + 4), (std::pair<int, int>{4, 1}));
    // Pair 59 is foreground 0 on background 3. The terminal's numbers swap the lowest and highest
    // of the three bits, so 3 (011) becomes 6 (110) and 0 stays 0.
    EXPECT_EQ(term->pair_colours(7 * 8 + 3), (std::pair<int, int>{0, 6}));
    EXPECT_EQ(term->pair_colours(0), (std::pair<int, int>{-1, -1})) << "the terminal's own";
}

TEST_F(ScreenTest, AttributesWithColourAndUnchangedWordsSkipped) {
    start();
    set_attribute(0x246);
    put_text("a");
    set_attribute(0x017);
    put_text("b");
    int changes = term->look_changes();
    // The word is already current, so the terminal must not be told again.
    set_attribute(0x017);
    EXPECT_EQ(term->look_changes(), changes);
    // 0x246 holds foreground 6 and background 4, which gives pair (7 - 6) * 8 + 4 = 12; foreground
    // 6 also adds bold.
    EXPECT_EQ(term->look_at(0, 0), look_of(0x246));
    EXPECT_EQ(term->look_at(0, 0) & MemoryBackend::bold_bit, MemoryBackend::bold_bit)
        << "brown shows bold";
    EXPECT_EQ(term->look_at(0, 1), look_of(0x017));
}

TEST_F(ScreenTest, WithoutColourOnlyClassTwoStandsOut) {
    start(80, 24, false);
    EXPECT_FALSE(screen_has_colour());
    const ColourRole roles[] = {ColourRole::normal, ColourRole::cursor, ColourRole::bar,
                                ColourRole::choice, ColourRole::tag};
    const bool stands_out[] = {false, true, true, false, true};
    for (int i = 0; i < 5; ++i) {
        set_attribute(colour_of(roles[i]));
        put_char('x');
    }
    // Each put_char() moved one cell on, so role i was drawn in column i of row 0.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(term->look_at(0, i), stands_out[i] ? MemoryBackend::standout_bit : 0) << i;
}

TEST_F(ScreenTest, PutTextTracksThePositionAcrossRows) {
    start(40, 10);
    move_to(35, 4);
    // Five characters fit in columns 35 to 39; the other five continue at the start of row 5.
    put_text("0123456789");
    EXPECT_EQ(screen_row(), 5);
    EXPECT_EQ(screen_col(), 5);
    EXPECT_EQ(row(4).substr(35), "01234");
    EXPECT_EQ(row(5).substr(0, 5), "56789");
    EXPECT_EQ(term->cursor_row(), 5);
    EXPECT_EQ(term->cursor_col(), 5);
    move_to(39, 6);
    // Filling the last column moves the position to the next row at once, not at the next
    // character.
    put_char('z');
    EXPECT_EQ(screen_row(), 7);
    EXPECT_EQ(screen_col(), 0);
}

TEST_F(ScreenTest, CookedTextAndCharacterWidths) {
    start();
    EXPECT_EQ(char_width('\t', 5), 3);
    EXPECT_EQ(char_width('\t', 8), 8);
    EXPECT_EQ(char_width('\t', 0), 8);
    EXPECT_EQ(char_width('a', 7), 1);
    EXPECT_EQ(char_shown('\t', 5), "   ");
    EXPECT_EQ(char_shown('~', 0), "~");
    EXPECT_EQ(char_shown(0x7f, 0), ".");
    EXPECT_EQ(char_shown(0x01, 0), ".");
    EXPECT_EQ(char_shown(0xe9, 0), ".");
    move_to(0, 5);
    // The tab fills columns 5 to 7, so X lands in column 8. On the next row two backspaces return
    // to column 0 and c replaces a; of the last three only one can move, as the position stops at
    // column 0, and d replaces c.
    put_text_cooked("abcde\tX\nab\b\bc\b\b\bd");
    EXPECT_EQ(trimmed(5), "abcde   X");
    EXPECT_EQ(trimmed(6), "db");
    EXPECT_EQ(screen_row(), 6);
    EXPECT_EQ(screen_col(), 1);
    // From column 1 the tab writes seven blanks up to column 8, which wipes out the b.
    put_text_cooked("\t|");
    EXPECT_EQ(trimmed(6), "d       |");
}

TEST_F(ScreenTest, PutLineClearsCutsAndWritesNoPadding) {
    start(40, 10);
    move_to_row(4);
    put_text(std::string(40, 'x').c_str());
    move_to_row(5);
    put_text(std::string(40, 'y').c_str());
    move_to_row(4);
    put_line("short");
    EXPECT_EQ(row(4), "short" + std::string(35, ' '));
    EXPECT_EQ(screen_row(), 4);
    EXPECT_EQ(screen_col(), 5);
    move_to_row(3);
    // A line of exactly 40 characters carries the position to row 4, where clearing the rest of
    // the line would erase "short".
    put_line(std::string(40, 'w').c_str());
    EXPECT_EQ(screen_row(), 4);
    EXPECT_EQ(screen_col(), 0);
    EXPECT_EQ(row(4), "short" + std::string(35, ' ')) << "no padding on the next row";
    move_to_row(5);
    // The three characters beyond the width are dropped instead of running on into row 6.
    put_line((std::string(40, 'v') + "cut").c_str());
    EXPECT_EQ(row(5), std::string(40, 'v'));
    EXPECT_EQ(trimmed(6), "");
}

TEST_F(ScreenTest, ClearToEndOfLineKeepsThePosition) {
    start(40, 10);
    set_attribute(0x017);
    move_to(0, 7);
    put_text(std::string(40, 'x').c_str());
    move_to(10, 7);
    clear_to_eol();
    EXPECT_EQ(row(7), std::string(10, 'x') + std::string(30, ' '));
    // The cleared cells take the current attribute, not just blanks.
    EXPECT_EQ(term->look_at(7, 39), look_of(0x017));
    EXPECT_EQ(screen_col(), 10);
    EXPECT_EQ(term->cursor_col(), 10);
}

TEST_F(ScreenTest, StatusLineIsRowTwo) {
    start();
    move_to(5, 9);
    show_status("applied changes");
    EXPECT_EQ(trimmed(2), "applied changes");
    EXPECT_EQ(screen_row(), 2);
}

TEST_F(ScreenTest, CursorModeThreeParksAtRefreshAndKeyWaits) {
    start(40, 10);
    move_to(3, 4);
    refresh_screen();
    EXPECT_EQ(term->refresh_cursor(), (std::pair<int, int>{4, 3}));
    set_cursor_mode(cursor_parked);
    refresh_screen();
    // Parked means the lower right corner, row 9 and column 39 here, and only while the screen is
    // refreshed.
    EXPECT_EQ(term->refresh_cursor(), (std::pair<int, int>{9, 39}));
    EXPECT_EQ(term->cursor_row(), 4) << "moved back after the refresh";
    term->input.type("k");
    int refreshes = term->refreshes();
    EXPECT_EQ(get_key(), 'k');
    // Waiting for a key refreshes once, so the cursor is parked during the wait as well.
    EXPECT_EQ(term->refreshes(), refreshes + 1);
    EXPECT_EQ(term->refresh_cursor(), (std::pair<int, int>{9, 39}));
    EXPECT_EQ(term->cursor_col(), 3);
}

TEST_F(ScreenTest, PeekKeyLeavesTheKeyForGetKey) {
    start();
    // With no key waiting the answer is 0, and the call does not block.
    EXPECT_EQ(peek_key(), 0);
    term->input.type("\x1b[Ab");
    EXPECT_EQ(peek_key(), key_up);
    EXPECT_EQ(peek_key(), key_up);
    EXPECT_EQ(get_key(), key_up);
    EXPECT_EQ(get_key(), 'b');
    term->input.resize();
    EXPECT_EQ(peek_key(), key_resize);
    EXPECT_EQ(get_key(), key_resize);
}

TEST_F(ScreenTest, InterruptedConsumesOneKeyAndSeesOnlyEsc) {
    start();
    EXPECT_FALSE(key_interrupted());
    term->input.type("x\x1b");
    // Keeps the y from being read together with the Esc before it.
    term->input.pause(1500);
    term->input.type("y");
    EXPECT_FALSE(key_interrupted()) << "x is consumed and lost";
    EXPECT_TRUE(key_interrupted());
    EXPECT_EQ(get_key(), 'y');
}

TEST_F(ScreenTest, LeftOverBytesOfASequenceAreWaitingKeys) {
    start();
    // This sequence is not recognised as one key, so Esc comes first and the remaining bytes
    // follow singly.
    term->input.type("\x1b[Z");
    term->input.pause(1500);
    EXPECT_EQ(get_key(), key_esc);
    EXPECT_EQ(peek_key(), '[');
    EXPECT_EQ(get_key(), '[');
    EXPECT_EQ(get_key(), 'Z');
}

TEST_F(ScreenTest, RestartParksTheCursorAndClearsTheBarsInTheBarColour) {
    start();
    put_text("title");
    screen_stop();
    screen_restart();
    EXPECT_TRUE(term->running());
    EXPECT_EQ(current_attribute(), bar_colour());
    EXPECT_EQ(term->look_at(0, 0), look_of(bar_colour()));
    // The last cell of row 1, to show that both bar rows are coloured over their full width.
    EXPECT_EQ(term->look_at(1, 79), look_of(bar_colour()));
    EXPECT_EQ(trimmed(0), "");
    set_cursor_mode(cursor_at_position);
    // The new scheme counts at once, without another restart.
    settings().colour_scheme = 2;
    EXPECT_EQ(bar_colour(), 0x131);
}

TEST_F(ScreenTest, TinyAndHugeTerminalsDrawWithoutHarm) {
    // Both sizes lie outside the accepted range, yet the screen starts and drawing past its edges
    // must leave it able to read a key.
    for (auto [columns, lines] : {std::pair{1, 1}, std::pair{500, 300}}) {
        start(columns, lines);
        show_status("a message longer than one column");
        move_to(columns - 1, lines - 1);
        put_text("corner");
        clear_to_eol();
        set_cursor_mode(cursor_parked);
        refresh_screen();
        term->input.type("q");
        EXPECT_EQ(get_key(), 'q');
        screen_stop();
    }
}
