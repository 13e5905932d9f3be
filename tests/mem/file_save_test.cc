/*
 * Checks how a changed file section gets back to disk: through a temporary file renamed over the
 * old one, or in place, and what is left behind when saving fails. A test typically writes a file
 * into the fixture's directory, changes a byte through the section and saves, then compares the
 * return value, the modified state and the file itself. Tests that need a resource limit or
 * reduced rights run the section in a forked child, because the test process could not reliably
 * take either back. The child reports through its exit status, and the parent then inspects the
 * directory.
 */
#include "mem/file_save.h"

#include "mem/mem_section_file.h"
#include "mem_fixture.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
class Save : public MemTest {
  protected:
    ino_t inode(const std::string& path) {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
        return st.st_ino;
    }
    // Directory iteration has no defined order, so the names are sorted to compare with a literal
    // list. A leftover temporary file of whatever name shows up as an extra entry.
    std::vector<std::string> listing() {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(dir))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Runs `body` in a child whose files may not grow beyond `limit` bytes;
    // the child's exit status is the number of failed checks.
    int with_file_size_limit(rlim_t limit, const std::function<int()>& body) {
        // The child leaves through _exit and never returns into the test, where TearDown would
        // remove the directory the parent still has to inspect.
        pid_t pid = ::fork();
        if (pid == 0) {
            std::signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead
            struct rlimit rl = {limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &rl);
            ::_exit(body());
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        // 100 stands for a child ended by a signal; it cannot be mistaken for a count, as the
        // bodies here make at most four checks.
        return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
    }
    // The same for a child that file permissions bind: root becomes nobody.
    int as_unprivileged(const std::function<int()>& body) {
        pid_t pid = ::fork();
        if (pid == 0) {
            // The group goes first: once the user id is given up, the process may no longer change
            // its group. Status 101 marks a failed switch, and a user other than root runs the
            // body as is.
            if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(101);
            ::_exit(body());
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
    }
};

TEST_F(Save, UnwrittenSectionSavesWithoutTouchingTheFile) {
    std::string path = write_file("d.bin", {1, 2});
    MemSectionFile f(path.c_str(), 0);
    // With the name gone, a save that did any work would either fail or create the file again.
    ASSERT_EQ(::unlink(path.c_str()), 0);
    EXPECT_TRUE(f.save());
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(Save, ReplacesThroughATemporaryFile) {
    std::string path = write_file("d.bin", {1, 2, 3});
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ino_t before = inode(path);
    MemSectionFile f(path.c_str(), 0);
    EXPECT_EQ(save_way(path.c_str()), SaveWay::rename);
    ASSERT_TRUE(f.write_byte(1, 0x55));
    EXPECT_TRUE(f.is_modified());
    ASSERT_TRUE(f.save());
    EXPECT_FALSE(f.is_modified());
    EXPECT_EQ(read_file(path), (std::vector<uint8_t>{1, 0x55, 3}));
    // The temporary file exists beside the old one until the rename, so the two cannot share an
    // inode number.
    EXPECT_NE(inode(path), before) << "a new file took the old one's place";
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(listing(), (std::vector<std::string>{"d.bin"})) << "no temporary file left";
}

TEST_F(Save, ThroughASymbolicLinkTheTargetIsReplaced) {
    std::string target = write_file("t.bin", {1, 2});
    std::string link = dir + "/link.bin";
    // The link text is relative to the link's own directory. A rename onto the link's path would
    // turn the link into a regular file and leave t.bin at {1, 2}.
    ASSERT_EQ(::symlink("t.bin", link.c_str()), 0);
    MemSectionFile f(link.c_str(), 0);
    ASSERT_TRUE(f.write_byte(0, 9));
    ASSERT_TRUE(f.save());
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(read_file(target), (std::vector<uint8_t>{9, 2}));
    EXPECT_EQ(listing(), (std::vector<std::string>{"link.bin", "t.bin"}));
}

TEST_F(Save, InPlaceWhereRenamingCannotWork) {
    std::string path = write_file("d.bin", {1, 2});
    std::string other = dir + "/hard.bin";
    // A rename would move only one of the two names to the new file; the other would keep the old
    // bytes.
    ASSERT_EQ(::link(path.c_str(), other.c_str()), 0);
    EXPECT_EQ(save_way(path.c_str()), SaveWay::in_place) << "two hard links";
    ino_t before = inode(path);
    MemSectionFile f(path.c_str(), 0);
    ASSERT_TRUE(f.write_byte(1, 7));
    ASSERT_TRUE(f.save());
    EXPECT_EQ(inode(path), before);
    EXPECT_EQ(read_file(other), (std::vector<uint8_t>{1, 7})) << "both names see the change";

    std::string fifo = dir + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(save_way(fifo.c_str()), SaveWay::in_place) << "not a regular file";
    EXPECT_EQ(save_way((dir + "/gone.bin").c_str()), SaveWay::in_place);
}

// Renaming in a writable directory must not replace a file that could not
// be written in place.
TEST_F(Save, ReadOnlyFileIsNotReplaced) {
    std::string path = write_file("ro.bin", {1, 2});
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    // Others may now create and rename files here, so the refusal has to come from the file's own
    // mode. The directory mkdtemp made admits only its owner.
    ASSERT_EQ(::chmod(dir.c_str(), 0777), 0);
    int failures = as_unprivileged([&] {
        MemSectionFile f(path.c_str(), 0);
        int bad = 0;
        // Each check adds 0 or 1, so the sum is the number of failures. Opening needs only read
        // permission, and write_byte changes the section's memory, so both succeed on a read-only
        // file.
        bad += f.error_message() != nullptr;
        bad += !f.write_byte(0, 9);
        bad += f.save();         // must fail
        bad += !f.is_modified(); // must stay modified
        return bad;
    });
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(read_file(path), (std::vector<uint8_t>{1, 2}));
    EXPECT_EQ(listing(), (std::vector<std::string>{"ro.bin"}));
}

TEST_F(Save, FailedOpenKeepsTheChanges) {
    std::filesystem::create_directory(dir + "/sub");
    std::string path = dir + "/sub/d.bin";
    write_file("sub/d.bin", {1});
    MemSectionFile f(path.c_str(), 0);
    ASSERT_TRUE(f.write_byte(0, 2));
    // Without the directory there is neither a file to open nor a place for a temporary one, so
    // both ways of saving fail.
    std::filesystem::remove_all(dir + "/sub");
    EXPECT_FALSE(f.save());
    EXPECT_TRUE(f.is_modified());
}

TEST_F(Save, FailingWriteLeavesTheOriginalUntouched) {
    std::vector<uint8_t> original(8192, 0x11);
    std::string path = write_file("d.bin", original);
    // The temporary file can take 4096 of the 8192 bytes before writing fails, and the incomplete
    // copy must never be renamed over the original.
    int failures = with_file_size_limit(4096, [&] {
        MemSectionFile f(path.c_str(), 0);
        int bad = 0;
        bad += !f.write_byte(0, 0x22);
        bad += f.save();         // must fail
        bad += !f.is_modified(); // must stay modified
        return bad;
    });
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(read_file(path), original);
    EXPECT_EQ(listing(), (std::vector<std::string>{"d.bin"})) << "temporary file removed";
}

// Nothing is truncated on opening: past the failed write the original stays.
TEST_F(Save, FailingWriteInPlaceIsReported) {
    std::string path = write_file("d.bin", std::vector<uint8_t>(8192, 0x11));
    // The second hard link forces the in-place way. The limit counts file offsets, so writing
    // stops at 4096 although the file is already 8192 bytes long.
    ASSERT_EQ(::link(path.c_str(), (dir + "/hard.bin").c_str()), 0);
    int failures = with_file_size_limit(4096, [&] {
        MemSectionFile f(path.c_str(), 0);
        int bad = 0;
        bad += !f.write_byte(0, 0x22);
        bad += f.save();
        bad += !f.is_modified();
        return bad;
    });
    EXPECT_EQ(failures, 0);
    std::vector<uint8_t> now = read_file(path);
    // The first half was rewritten, so byte 0 is new, while byte 8191 lies past the limit and is
    // old. Truncation on opening would have left at most 4096 bytes.
    ASSERT_EQ(now.size(), 8192u);
    EXPECT_EQ(now[0], 0x22);
    EXPECT_EQ(now[8191], 0x11);
}
} // namespace
