#include "host/host_io.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

volatile std::sig_atomic_t signals_seen = 0;
void count_signal(int) {
    signals_seen = signals_seen + 1;
}

// A pipe, a handler for SIGUSR1 that does not restart interrupted calls,
// and SIGPIPE ignored, all put back afterwards.
class HostIo : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(::pipe(fds), 0);
        struct sigaction sa {};
        sa.sa_handler = count_signal;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = 0; // no SA_RESTART: a blocked read or write sees EINTR
        ASSERT_EQ(::sigaction(SIGUSR1, &sa, &old_usr1), 0);
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ASSERT_EQ(::sigaction(SIGPIPE, &ignore, &old_pipe), 0);
        signals_seen = 0;
    }
    void TearDown() override {
        close_end(0);
        close_end(1);
        ::sigaction(SIGUSR1, &old_usr1, nullptr);
        ::sigaction(SIGPIPE, &old_pipe, nullptr);
    }
    void close_end(int end) {
        if (fds[end] >= 0) ::close(fds[end]);
        fds[end] = -1;
    }

    int fds[2] = {-1, -1};
    struct sigaction old_usr1 {};
    struct sigaction old_pipe {};
};

void pause_briefly() {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
}

std::vector<uint8_t> pattern(std::size_t n) {
    std::vector<uint8_t> bytes(n);
    for (std::size_t i = 0; i < n; ++i) bytes[i] = uint8_t(i * 7 + i / 251);
    return bytes;
}

// The writer gives the bytes in three pieces and interrupts the blocked
// reader between them: one read_fully gets them all, in order.
TEST_F(HostIo, ReadGoesOnAfterShortReadsAndSignals) {
    std::vector<uint8_t> sent = pattern(3000);
    pthread_t reader = ::pthread_self();
    std::thread writer([&] {
        for (std::size_t at = 0; at < sent.size(); at += 1000) {
            pause_briefly();
            ::pthread_kill(reader, SIGUSR1);
            pause_briefly();
            EXPECT_TRUE(write_fully(fds[1], sent.data() + at, 1000));
        }
    });
    std::vector<uint8_t> got(sent.size());
    bool ok = read_fully(fds[0], got.data(), got.size());
    writer.join();
    EXPECT_TRUE(ok);
    EXPECT_EQ(got, sent);
    EXPECT_EQ(signals_seen, 3);
}

// The pipe is full before the write starts, so the first signal interrupts
// it before it has written anything (EINTR); the second one after the
// reader made some room (a short write). It goes on where it stopped.
TEST_F(HostIo, WriteGoesOnAfterShortWritesAndSignals) {
    int flags = ::fcntl(fds[1], F_GETFL);
    ASSERT_EQ(::fcntl(fds[1], F_SETFL, flags | O_NONBLOCK), 0);
    std::size_t filled = 0;
    const char filler[512] = {};
    for (ssize_t n; (n = ::write(fds[1], filler, sizeof filler)) > 0;) filled += std::size_t(n);
    ASSERT_EQ(::fcntl(fds[1], F_SETFL, flags), 0);

    std::vector<uint8_t> sent = pattern(1 << 20);
    std::vector<uint8_t> got(filled + sent.size());
    pthread_t writer_thread = ::pthread_self();
    std::thread reader([&] {
        pause_briefly();
        ::pthread_kill(writer_thread, SIGUSR1);
        pause_briefly();
        EXPECT_TRUE(read_fully(fds[0], got.data(), 8192));
        pause_briefly();
        ::pthread_kill(writer_thread, SIGUSR1);
        pause_briefly();
        EXPECT_TRUE(read_fully(fds[0], got.data() + 8192, got.size() - 8192));
    });
    bool ok = write_fully(fds[1], sent.data(), sent.size());
    close_end(1); // a write that gave up leaves the reader at the end of file
    reader.join();
    EXPECT_TRUE(ok);
    EXPECT_TRUE(std::equal(sent.begin(), sent.end(), got.begin() + std::ptrdiff_t(filled)));
    EXPECT_EQ(signals_seen, 2);
}

TEST_F(HostIo, EndOfFileAndErrorsFail) {
    ASSERT_TRUE(write_fully(fds[1], "abc", 3));
    close_end(1);
    char buffer[8] = {};
    EXPECT_FALSE(read_fully(fds[0], buffer, 4)) << "the file ends after 3 bytes";
    EXPECT_EQ(std::memcmp(buffer, "abc", 3), 0);
    EXPECT_TRUE(read_fully(fds[0], buffer, 0));

    EXPECT_FALSE(write_fully(fds[0], "x", 1)) << "the read end takes no bytes";
    close_end(0);
    ASSERT_EQ(::pipe(fds), 0);
    close_end(0);
    EXPECT_FALSE(write_fully(fds[1], "x", 1)) << "nobody reads";
    EXPECT_FALSE(read_fully(-1, buffer, 1));
}

} // namespace
