#pragma once
// The screen: the one terminal of the process, drawn at a tracked write
// position, and the keys read from it. Everything above draws and reads
// keys only through these operations; the terminal itself is reached
// through the installed TerminalBackend.
//
// Layout: row 0 is the title, row 1 the key hints, row 2 the status line,
// rows 3 to screen_lines() - 1 the panel's lines.

#include <string>

class TerminalBackend;

// Installs the backend that the screen draws on (not owned; nullptr
// removes it). Drawing without a backend is an assertion failure.
void install_backend(TerminalBackend* backend);
TerminalBackend* installed_backend();

// Starts the screen; a required width or height of 0 accepts any size. On
// success the restore_terminal, interrupted and show_status hooks are
// installed; screen_stop removes them.
[[nodiscard]] bool screen_start(int width, int height);
// Restores the terminal; harmless when the screen is not up.
void screen_stop();
// nullptr when the size is usable, else the message that says why not.
const char* screen_size_problem();
// Starts the screen again after a stop, asking on standard error until it
// works; ends the process with status 3 when the user gives up.
void screen_restart();
// Stops the screen, runs `command` (the user's shell when empty), waits for
// Enter when `pause`, and restarts the screen in cursor mode 3 and the bar
// colour. False when the command could not be run. `exit_status` as for
// shell_out.
bool run_shell_command(const char* command, bool pause, int* exit_status = nullptr);

int screen_columns();
int screen_lines();
int screen_row();
int screen_col();
bool screen_has_colour();
int current_attribute();

inline constexpr int cursor_at_position = 0;
inline constexpr int cursor_parked = 3; // bottom-right corner at refreshes and key waits

void set_attribute(int word);
void set_cursor_mode(int mode);
void move_to(int col, int row);
void move_to_row(int row);
void clear_screen();
void put_text(const char* text);
void put_text(const char* text, std::size_t length);
void put_char(char c);
// Newline, Tab and backspace move the position; other characters as put_char.
void put_text_cooked(const char* text);
void clear_to_eol();
// The text cut to the width of the screen, the rest of the row cleared.
void put_line(const char* text);
// The message on the status line in the current attribute.
void show_status(const char* text);
void refresh_screen();

// Columns a byte takes when it starts at `col` (Tab: up to the next
// multiple of 8), and the text that shows it there.
int char_width(unsigned char c, int col);
std::string char_shown(unsigned char c, int col);

// The next key code, waiting for it.
int get_key();
// A key already waiting, or 0; the key is delivered again by get_key.
int peek_key();
// True once after the terminal's size changed, however the change was read,
// unless the screen has started again since.
bool take_unanswered_resize();
// Consumes a waiting key; true when it was Esc. Long operations call it,
// through the interrupted hook of base/hooks.h, between steps.
bool key_interrupted();
