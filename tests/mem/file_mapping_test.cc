// File sections that map their file, against other processes that write,
// shrink or truncate it while zv holds it.

#include "mem/file_save.h"
#include "mem/mem_section_file.h"
#include "mem_fixture.h"

#include <fcntl.h>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
const uint64_t page = uint64_t(::sysconf(_SC_PAGESIZE));

class Mapped : public MemTest {
  protected:
    static std::vector<uint8_t> pattern(uint64_t n) {
        std::vector<uint8_t> bytes(n);
        for (uint64_t i = 0; i < n; ++i) bytes[i] = uint8_t(i * 7 + 1);
        return bytes;
    }
    static std::vector<uint8_t> contents(const MemSectionFile& f) {
        return {f.bytes(), f.bytes() + f.length};
    }
    // Runs `body` in another process and waits for it; its exit status, or
    // 100 when it did not exit. The alarm turns a hang into a failure.
    static int in_other_process(const std::function<int()>& body) {
        pid_t pid = ::fork();
        if (pid == 0) ::_exit(body());
        ::alarm(20);
        int status = 0;
        pid_t got = ::waitpid(pid, &status, 0);
        ::alarm(0);
        return got == pid && WIFEXITED(status) ? WEXITSTATUS(status) : 100;
    }
    // Whether a lease is held on the file: looked up in /proc/locks, since a
    // probe that opened the file for writing would break it.
    static bool leased(const std::string& path) {
        struct stat st {};
        if (::stat(path.c_str(), &st) != 0) return false;
        std::ifstream locks("/proc/locks");
        std::string suffix = ":" + std::to_string(st.st_ino), line;
        while (std::getline(locks, line)) {
            std::istringstream words(line);
            std::string number, kind, state, mode, pid, device;
            words >> number >> kind >> state >> mode >> pid >> device;
            if (kind == "LEASE" && device.size() > suffix.size() &&
                device.compare(device.size() - suffix.size(), suffix.size(), suffix) == 0)
                return true;
        }
        return false;
    }
};

TEST_F(Mapped, EveryLengthKeepsItsExtraByte) {
    for (uint64_t n : {uint64_t{1}, page - 1, page, page + 1, 2 * page}) {
        std::string path = write_file("d" + std::to_string(n), pattern(n));
        MemSectionFile f(path.c_str(), 0x1000);
        ASSERT_EQ(f.error_message(), nullptr) << n;
        EXPECT_TRUE(f.is_mapped()) << n;
        EXPECT_EQ(f.length, n);
        EXPECT_EQ(contents(f), pattern(n)) << n;
        EXPECT_EQ(f.bytes()[n], 0) << n << ": the extra byte";
        uint8_t b;
        EXPECT_TRUE(f.read_byte(0x1000 + n - 1, b));
        EXPECT_FALSE(f.read_byte(0x1000 + n, b)) << n;
    }
}

// Whatever another process, or zv itself, does to the file, the section
// keeps the bytes of loading plus its own edits, and a save writes them all
// back.
TEST_F(Mapped, ChangesToTheFileAfterLoadingAreNotSeen) {
    const uint64_t n = 3 * page + 5;
    struct Case {
        const char* what;
        std::function<int(const std::string&)> change;
        bool by_zv_itself = false; // as a copy of bytes to a file may
    } cases[] = {
        {"shrunk", [](const std::string& p) { return ::truncate(p.c_str(), 100) != 0; }},
        {"truncated on opening",
         [](const std::string& p) {
             int fd = ::open(p.c_str(), O_WRONLY | O_TRUNC);
             return fd < 0 || ::close(fd) != 0;
         }},
        {"overwritten",
         [n](const std::string& p) {
             int fd = ::open(p.c_str(), O_WRONLY);
             std::vector<uint8_t> zeros(n, 0);
             bool ok = fd >= 0 && ::pwrite(fd, zeros.data(), n, 0) == ssize_t(n);
             return !ok || ::close(fd) != 0;
         }},
        {"grown", [n](const std::string& p) { return ::truncate(p.c_str(), off_t(4 * n)) != 0; }},
        // Refused while the copy is made, as leases go; a second try succeeds.
        {"opened without waiting, twice",
         [](const std::string& p) {
             if (::open(p.c_str(), O_WRONLY | O_NONBLOCK) >= 0 || errno != EWOULDBLOCK) return 1;
             for (int tries = 0; tries < 500; ++tries) {
                 int fd = ::open(p.c_str(), O_WRONLY | O_NONBLOCK | O_TRUNC);
                 if (fd >= 0) return ::close(fd);
                 ::usleep(10000);
             }
             return 2;
         }},
        {"truncated on opening by zv itself",
         [](const std::string& p) {
             int fd = ::open(p.c_str(), O_WRONLY | O_TRUNC);
             return fd < 0 || ::close(fd) != 0;
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = write_file("d.bin", pattern(n));
        MemSectionFile f(path.c_str(), 0);
        ASSERT_TRUE(f.is_mapped());
        ASSERT_TRUE(leased(path));
        ASSERT_TRUE(f.write_byte(2 * page + 1, 0xEE)); // on a page the change drops
        std::vector<uint8_t> expected = pattern(n);
        expected[2 * page + 1] = 0xEE;

        if (c.by_zv_itself)
            ASSERT_EQ(c.change(path), 0);
        else
            ASSERT_EQ(in_other_process([&] { return c.change(path); }), 0);
        EXPECT_EQ(contents(f), expected);
        EXPECT_EQ(f.bytes()[n], 0);
        EXPECT_FALSE(f.mapping.backed_by_file());
        EXPECT_FALSE(leased(path)) << "the lease is given up";
        uint8_t b;
        EXPECT_TRUE(f.read_byte(n - 1, b));
        EXPECT_EQ(b, expected[n - 1]);

        ASSERT_TRUE(f.save());
        EXPECT_EQ(read_file(path), expected);
    }
}

TEST_F(Mapped, AFileOpenForWritingIsReadInstead) {
    std::string path = write_file("d.bin", pattern(page));
    int writer = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(writer, 0);
    MemSectionFile f(path.c_str(), 0);
    ASSERT_EQ(f.error_message(), nullptr);
    EXPECT_FALSE(f.is_mapped()) << "no lease while a writer has it open";
    EXPECT_FALSE(leased(path));
    ASSERT_EQ(::pwrite(writer, "\0\0\0", 3, 0), 3);
    ASSERT_EQ(::ftruncate(writer, 10), 0);
    EXPECT_EQ(contents(f), pattern(page)) << "a copy, not a view";
    EXPECT_EQ(f.bytes()[page], 0);
    ::close(writer);
}

// Only the file's owner, or a privileged process, may lease it.
TEST_F(Mapped, AnotherOwnersFileIsReadInstead) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs a file of another owner";
    std::string path = write_file("d.bin", pattern(page + 3));
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    int status = in_other_process([&] {
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 101;
        MemSectionFile f(path.c_str(), 0);
        if (f.error_message() || f.is_mapped()) return 1;
        return contents(f) == pattern(page + 3) ? 0 : 2;
    });
    EXPECT_EQ(status, 0);
}

TEST_F(Mapped, SavesKeepTheSectionWhole) {
    const uint64_t n = 2 * page;
    std::string path = write_file("d.bin", pattern(n));
    std::vector<uint8_t> expected = pattern(n);
    {
        MemSectionFile f(path.c_str(), 0);
        ASSERT_TRUE(f.is_mapped());
        ASSERT_EQ(save_way(path.c_str()), SaveWay::rename);
        ASSERT_TRUE(f.write_byte(3, 0x33));
        expected[3] = 0x33;
        ASSERT_TRUE(f.save());
        EXPECT_EQ(read_file(path), expected);

        // The renamed file is another one: truncating it leaves the section be.
        ASSERT_EQ(in_other_process([&] { return ::truncate(path.c_str(), 0) != 0; }), 0);
        EXPECT_EQ(contents(f), expected);
        ASSERT_TRUE(f.write_byte(n - 1, 0x44));
        expected[n - 1] = 0x44;
        ASSERT_TRUE(f.save());
        EXPECT_EQ(read_file(path), expected);
    }

    // In place, through a second hard link: the same file, every byte kept.
    std::string other = dir + "/hard.bin";
    ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
    MemSectionFile f(path.c_str(), 0);
    ASSERT_TRUE(f.is_mapped());
    ASSERT_EQ(save_way(path.c_str()), SaveWay::in_place);
    ASSERT_TRUE(f.write_byte(page, 0x55));
    expected[page] = 0x55;
    ASSERT_TRUE(f.save());
    EXPECT_EQ(read_file(other), expected);
    EXPECT_EQ(contents(f), expected);
    ASSERT_TRUE(f.write_byte(0, 0x66));
    expected[0] = 0x66;
    ASSERT_TRUE(f.save());
    EXPECT_EQ(read_file(other), expected);
}

TEST_F(Mapped, DestroyingTheSectionGivesTheLeaseUp) {
    std::string path = write_file("d.bin", pattern(10));
    {
        MemSectionFile f(path.c_str(), 0);
        ASSERT_TRUE(f.is_mapped());
        EXPECT_TRUE(leased(path));
    }
    EXPECT_FALSE(leased(path));
}

TEST_F(Mapped, SaveInPlaceSetsTheLength) {
    std::string path = write_file("d.bin", pattern(8));
    const uint8_t three[] = {1, 2, 3};
    ASSERT_TRUE(save_in_place(path.c_str(), three, 3));
    EXPECT_EQ(read_file(path), (std::vector<uint8_t>{1, 2, 3}));
    ASSERT_TRUE(save_in_place("/dev/null", three, 3)) << "a device has no length to set";
}
} // namespace
