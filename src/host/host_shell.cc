/*
 * Runs commands through system() with descriptors 0 to 2 temporarily moved to the terminal, then
 * puts them back. If /dev/tty cannot be opened, the command uses the streams as they are.
 */
#include "host/host_shell.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

void sleep_ms(unsigned n) {
    timespec ts{time_t(n / 1000), long(n % 1000) * 1000000L};
    // nanosleep stores the time left in ts, so an interrupted sleep resumes with the remainder.
    while (::nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

std::string user_shell() {
    const char* shell = std::getenv("SHELL");
    return shell ? shell : "sh";
}

bool shell_out(const char* command, bool pause, int* exit_status) {
    // Buffered text must leave before the descriptors change, or it would go to the terminal.
    std::fflush(stdout);
    std::fflush(stderr);
    int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
    int saved[3] = {-1, -1, -1};
    if (tty >= 0) {
        for (int fd = 0; fd < 3; ++fd) {
            saved[fd] = ::dup(fd);
            ::dup2(tty, fd);
        }
    }
    // Declared outside the if because `command` may point into it.
    std::string shell;
    if (!command || !*command) {
        shell = user_shell();
        command = shell.c_str();
    }
    int status = std::system(command);
    if (pause) {
        std::fputs("\npress return to return to zv ... ", stderr);
        std::fflush(stderr);
        char line[50];
        // Clears end of file, which would otherwise stick to stdin.
        if (!std::fgets(line, sizeof line, stdin)) std::clearerr(stdin);
    }
    if (tty >= 0) {
        for (int fd = 0; fd < 3; ++fd) {
            if (saved[fd] >= 0) {
                ::dup2(saved[fd], fd);
                ::close(saved[fd]);
            }
        }
        ::close(tty);
    }
    if (exit_status) *exit_status = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return status != -1;
}
