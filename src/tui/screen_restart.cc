#include "host/host_shell.h"
#include "tui/colour_schemes.h"
#include "tui/screen.h"

#include <cstdio>
#include <cstdlib>

void screen_restart() {
    for (;;) {
        const char* problem = "can't initialise screen";
        if (screen_start(0, 0)) {
            problem = screen_size_problem();
            if (!problem) break;
            screen_stop();
        }
        std::fprintf(stderr, "zv: %s, retry: ", problem);
        std::fflush(stderr);
        char line[102];
        // No more input is an answer too: asking again could never end.
        if (!std::fgets(line, sizeof line, stdin) || line[0] == 'n') std::exit(3);
    }
    set_cursor_mode(cursor_parked);
    set_attribute(bar_colour());
    move_to_row(0);
    clear_to_eol();
    move_to_row(1);
    clear_to_eol();
}

bool run_shell_command(const char* command, bool pause) {
    screen_stop();
    bool ran = shell_out(command, pause);
    screen_restart();
    set_cursor_mode(cursor_parked);
    set_attribute(bar_colour());
    return ran;
}
