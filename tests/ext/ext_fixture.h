#pragma once
// The memory fixture with the shipped extensions' helpers: a section's
// bytes read and written directly, and code run in a child process as an
// unprivileged user, for what the kernel refuses to one.

#include "mem/mem_fixture.h"

#include <functional>
#include <sys/wait.h>
#include <unistd.h>

class ExtTest : public MemTest {
  protected:
    MemSection& section(int i = 0) { return *address_space().sections.nth(i); }
    // The byte, or -1 when the section does not answer.
    int byte_at(uint64_t address, int i = 0) {
        uint8_t b = 0;
        return section(i).read_byte(address, b) ? b : -1;
    }
};

// Runs `body` in a child process, as the user nobody when started as root;
// the child's exit status, or -1 when it did not exit normally.
inline int run_unprivileged(const std::function<int()>& body) {
    pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(99);
        ::_exit(body());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
