#include "mem/mem_section_file.h"

#include "mem_fixture.h"

#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {
class FileSection : public MemTest {};

TEST_F(FileSection, LoadsTheWholeFile) {
    std::string path = write_file("d.bin", {9, 8, 7});
    MemSectionFile f(path.c_str(), 0x10);
    ASSERT_EQ(f.error_message(), nullptr);
    EXPECT_EQ(f.length, 3u);
    EXPECT_EQ(f.bytes()[0], 9);
    EXPECT_EQ(f.bytes()[3], 0) << "the extra byte";
    uint8_t b;
    EXPECT_FALSE(f.read_byte(0xF, b));
    EXPECT_TRUE(f.read_byte(0x12, b));
    EXPECT_EQ(b, 7);
    EXPECT_FALSE(f.read_byte(0x13, b));
    EXPECT_FALSE(f.is_modified());
    SharedStr message;
    EXPECT_FALSE(f.set_options("x", message));
    EXPECT_STREQ(message.c_str(), "files have no changeable options");
}

TEST_F(FileSection, SizeLimitAndUnknownSize) {
    std::string path = dir + "/big.bin";
    int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t(file_length_max) + 1), 0); // sparse
    ::close(fd);
    EXPECT_STREQ(MemSectionFile(path.c_str(), 0).error_message(), "file is too big");

    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    std::string fifo = "/proc/self/fd/" + std::to_string(pipe_fds[0]);
    EXPECT_STREQ(MemSectionFile(fifo.c_str(), 0).error_message(), "file is too big")
        << "a pipe has no size";
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
}

// Opening a FIFO that nobody writes must not wait for a writer; a socket
// does not open at all. A hang ends the test run at the alarm.
TEST_F(FileSection, SpecialFilesNeverBlock) {
    std::string fifo = dir + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ::alarm(10);
    EXPECT_STREQ(MemSectionFile(fifo.c_str(), 0).error_message(), "file is too big");
    ::alarm(0);

    // Character devices seek to 0: valid sections that cover no address.
    for (const char* device : {"/dev/null", "/dev/zero"}) {
        MemSectionFile f(device, 0);
        EXPECT_EQ(f.error_message(), nullptr) << device;
        EXPECT_EQ(f.length, 0u) << device;
    }

    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string socket_path = dir + "/socket";
    if (socket_path.size() >= sizeof address.sun_path) GTEST_SKIP() << "TMPDIR too long";
    std::memcpy(address.sun_path, socket_path.c_str(), socket_path.size() + 1);
    int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_STREQ(MemSectionFile(socket_path.c_str(), 0).error_message(), "can't open file");
    ::close(sock);
}

TEST_F(FileSection, ShortReadIsAnError) {
    // A sysfs attribute claims a page of size but reads much less.
    const char* path = "/sys/kernel/mm/transparent_hugepage/enabled";
    if (::access(path, R_OK) != 0) GTEST_SKIP() << "no sysfs";
    EXPECT_STREQ(MemSectionFile(path, 0).error_message(), "error reading file");
}

TEST_F(FileSection, UnreadableFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root reads everything";
    std::string path = write_file("secret.bin", {1});
    ASSERT_EQ(::chmod(path.c_str(), 0), 0);
    EXPECT_STREQ(MemSectionFile(path.c_str(), 0).error_message(), "can't open file");
}

// One read() returns at most about 2 GiB; a bigger file still loads whole.
TEST_F(FileSection, LoadsAFileAboveTwoGiB) {
    const uint64_t size = (uint64_t{1} << 31) + 3; // two reads at least; sparse but for the marks
    std::string path = dir + "/huge.bin";
    int fd = ::open(path.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, off_t(size)), 0);
    const uint8_t marks[] = {0xA1, 0xB2, 0xC3};
    ASSERT_EQ(::pwrite(fd, marks, 3, off_t(size - 3)), 3);
    ASSERT_EQ(::pwrite(fd, marks + 1, 1, off_t(0x7FFFF000)), 1); // around the first read's end
    // Read, then mapped: a file open for writing elsewhere cannot be leased.
    for (bool held_open : {true, false}) {
        if (!held_open) ::close(fd);
        MemSectionFile f(path.c_str(), 0);
        ASSERT_EQ(f.error_message(), nullptr);
        EXPECT_EQ(f.is_mapped(), !held_open);
        EXPECT_EQ(f.length, size);
        EXPECT_EQ(f.bytes()[size - 3], 0xA1);
        EXPECT_EQ(f.bytes()[size - 1], 0xC3);
        EXPECT_EQ(f.bytes()[0x7FFFF000], 0xB2);
        EXPECT_EQ(f.bytes()[size - 4], 0);
        EXPECT_EQ(f.bytes()[size], 0);
    }
}
} // namespace
