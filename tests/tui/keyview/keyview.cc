// Shows every key code the screen decodes, on a real terminal, for the
// terminal tests: Ctrl-X quits, Ctrl-E runs a shell command, Ctrl-F ends
// through a fatal error.

#include "base/fatal.h"
#include "tui/curses_backend.h"
#include "tui/key_codes.h"
#include "tui/screen.h"

#include <cstdio>
#include <string>

namespace {
void draw_header(int count) {
    move_to_row(0);
    put_line("keyview: Ctrl-X quits, Ctrl-E runs a shell command, Ctrl-F ends fatally");
    char text[64];
    std::snprintf(text, sizeof text, "keys: %d", count);
    move_to_row(1);
    put_line(text);
}

void start_screen() {
    if (!screen_start(0, 0)) fatal_exit("can't initialise screen");
    if (const char* problem = screen_size_problem()) {
        screen_stop();
        fatal_exit("%s", problem);
    }
    set_cursor_mode(cursor_parked);
}
} // namespace

int main() {
    install_out_of_memory_handler();
    auto backend = make_curses_backend();
    install_backend(backend.get());
    start_screen();
    int count = 0;
    draw_header(count);
    for (;;) {
        int key = get_key();
        if (key == key_ctrl('X')) break;
        if (key == key_ctrl('F')) fatal_exit("fatal on request");
        if (key == key_ctrl('E')) run_shell_command("echo shell ran", true);
        // A resize stops and restarts the screen, then falls through to be counted and listed like
        // an ordinary key.
        if (key == key_resize) {
            screen_stop();
            screen_restart();
        }
        ++count;
        char text[80];
        // The mask keeps the code to four hex digits even if it is negative.
        std::snprintf(text, sizeof text, "#%d 0x%04x %s", count, unsigned(key) & 0xffffu,
                      key_name(key).c_str());
        draw_header(count);
        // The rows from 3 down are reused in turn: on 24 lines there are 21, so key 21 lands on
        // row 23 and key 22 returns to row 3.
        move_to_row(3 + (count - 1) % (screen_lines() - 3));
        put_line(text);
    }
    screen_stop();
    // The installed pointer is raw, so it is cleared before backend is destroyed at the return.
    install_backend(nullptr);
    return 0;
}
