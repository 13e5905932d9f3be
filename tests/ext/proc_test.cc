#include "ext_fixture.h"

#include <csignal>
#include <cstring>
#include <sys/mman.h>

namespace {
// A child process holding known bytes at `data` (the same address in the
// parent and the child after fork) that waits for a word on a pipe: 'c'
// changes its first byte itself, 'v' verifies the bytes the parent wrote
// and exits with 0 when they are right, 'q' exits at once.
class Child {
  public:
    Child() {
        data = static_cast<uint8_t*>(
            ::mmap(nullptr, 2 * kPage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
        EXPECT_NE(data, MAP_FAILED);
        for (size_t i = 0; i < kPage; ++i) data[i] = uint8_t(i ^ 0xa5);
        // The second page is unmapped: the process has a hole there.
        ::munmap(data + kPage, kPage);
        EXPECT_EQ(::pipe(to_child), 0);
        pid = ::fork();
        if (pid == 0) ::_exit(serve());
        ::close(to_child[0]);
    }
    ~Child() {
        if (pid > 0) finish('q');
        ::munmap(data, kPage);
    }
    // Sends a word; after 'v' or 'q', the exit status.
    int finish(char word) {
        tell(word);
        int status = 0;
        ::waitpid(pid, &status, 0);
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    void tell(char word) {
        EXPECT_EQ(::write(to_child[1], &word, 1), 1);
        if (word == 'c') ::usleep(100 * 1000);
    }

    static constexpr size_t kPage = 4096;
    uint8_t* data = nullptr;
    pid_t pid = -1;

  private:
    int serve() {
        char word;
        while (::read(to_child[0], &word, 1) == 1) {
            if (word == 'c') data[0] = 0x77;
            if (word == 'v') return data[10] == 0x42 && data[11] == (11 ^ 0xa5) ? 0 : 1;
            if (word == 'q') return 0;
        }
        return 2;
    }
    int to_child[2] = {-1, -1};
};

uint64_t at(const uint8_t* p) {
    return reinterpret_cast<uint64_t>(p);
}

class Proc : public ExtTest {};

TEST_F(Proc, ProcessMemoryAnswersAtItsOwnAddresses) {
    Child child;
    add("proc!" + std::to_string(child.pid));
    EXPECT_EQ(section().name(), "proc!" + std::to_string(child.pid));
    EXPECT_EQ(byte_at(at(child.data)), 0xa5);
    EXPECT_EQ(byte_at(at(child.data) + 4095), 4095 % 256 ^ 0xa5);
    EXPECT_EQ(byte_at(at(child.data) + 4096), -1);
    EXPECT_EQ(byte_at(0), -1);
}

TEST_F(Proc, ProcessMemoryAtAnAddressIsShifted) {
    Child child;
    add("proc!" + std::to_string(child.pid) + "@0x1000");
    EXPECT_EQ(byte_at(at(child.data) + 0x1001), 1 ^ 0xa5);
}

TEST_F(Proc, WritesGoToTheProcess) {
    Child child;
    add("proc!" + std::to_string(child.pid));
    ASSERT_TRUE(section().write_byte(at(child.data) + 10, 0x42));
    EXPECT_FALSE(section().write_byte(at(child.data) + 4096, 0x42));
    EXPECT_EQ(byte_at(at(child.data) + 10), 0x42);
    // Written at once: there is nothing left to save.
    EXPECT_FALSE(section().is_modified());
    EXPECT_EQ(child.finish('v'), 0);
}

TEST_F(Proc, RefreshShowsWhatTheProcessChanged) {
    Child child;
    add("proc!" + std::to_string(child.pid));
    EXPECT_EQ(byte_at(at(child.data)), 0xa5);
    child.tell('c');
    EXPECT_EQ(byte_at(at(child.data)), 0xa5) << "a cached page";
    section().refresh();
    EXPECT_EQ(byte_at(at(child.data)), 0x77);
}

TEST_F(Proc, AProcessThatExitsNoLongerReads) {
    Child child;
    add("proc!" + std::to_string(child.pid));
    EXPECT_EQ(byte_at(at(child.data)), 0xa5);
    EXPECT_EQ(child.finish('q'), 0);
    section().refresh();
    EXPECT_EQ(byte_at(at(child.data)), -1);
    EXPECT_FALSE(section().write_byte(at(child.data), 1));
}

TEST_F(Proc, BadProcessArgumentsGiveTheirMessages) {
    const std::pair<std::string, std::string> cases[] = {
        {"proc!", "missing process id"},
        {"proc!@0x10", "missing process id"},
        {"proc!12x", "process id is not a number"},
        {"proc!-1", "process id is not a number"},
        {"proc!0", "process id is not a number"},
        {"proc! 12", "process id is not a number"},
        {"proc!99999999999", "process id is not a number"},
        {"proc!1073741823", "no such process"},
    };
    for (const auto& [argument, message] : cases) EXPECT_EQ(refused(argument), message) << argument;
}

TEST_F(Proc, AProcessTheUserMayNotTraceIsRefused) {
    // Process 1 belongs to root; zv never tries to raise its rights.
    EXPECT_EQ(run_unprivileged([&] { return refused("proc!1") == "permission denied" ? 0 : 1; }),
              0);
}
} // namespace
