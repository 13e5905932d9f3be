#include "host/host_shell.h"
#include "tui/colour_schemes.h"
#include "tui/save_asking.h"
#include "tui/screen.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {
char answer[102];

// One line of the answer. A resize signal while waiting is no answer; the
// end of input is one, as asking again could never end.
bool read_answer_line() {
    for (;;) {
        errno = 0;
        if (std::fgets(answer, sizeof answer, stdin)) return true;
        if (errno != EINTR) return false;
        std::clearerr(stdin);
    }
}
} // namespace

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
        if (!read_answer_line() || answer[0] == 'n') {
            // The browser cannot go on, but the user's changes need not go.
            save_all_asking_on_line(stdin, stderr);
            std::exit(3);
        }
    }
    set_cursor_mode(cursor_parked);
    set_attribute(bar_colour());
    move_to_row(0);
    clear_to_eol();
    move_to_row(1);
    clear_to_eol();
}

bool run_shell_command(const char* command, bool pause, int* exit_status) {
    screen_stop();
    bool ran = shell_out(command, pause, exit_status);
    screen_restart();
    set_cursor_mode(cursor_parked);
    set_attribute(bar_colour());
    return ran;
}
