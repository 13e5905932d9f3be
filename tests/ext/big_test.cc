/*
 * Tests the section behind "big!" arguments, which serves a file's bytes through a block cache.
 * Each test makes a file in the fixture's directory, adds it with an optional "@" base address,
 * and then compares reads through the section with the bytes expected. Edits are also checked
 * against the file itself, before and after save, and the later tests cover failed saves, shrunken
 * files, read-only files and refused arguments.
 */
#include "ext_fixture.h"

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {
constexpr uint64_t kBlock = 64 * 1024;

class Big : public ExtTest {
  protected:
    // A sparse file of `blocks` cache blocks, each starting with its number.
    std::string sparse_file(const std::string& name, uint64_t blocks) {
        std::string path = dir + "/" + name;
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        EXPECT_GE(fd, 0);
        for (uint64_t b = 0; b < blocks; ++b) {
            // Low byte first: block 299 (0x12B) is marked 0x2B, 0x01.
            uint8_t mark[2] = {uint8_t(b), uint8_t(b >> 8)};
            EXPECT_EQ(::pwrite(fd, mark, 2, off_t(b * kBlock)), 2);
        }
        // The last mark fills only two bytes of its block, so the file is extended to a whole
        // number of blocks.
        EXPECT_EQ(::ftruncate(fd, off_t(blocks * kBlock)), 0);
        ::close(fd);
        return path;
    }
};

TEST_F(Big, ServesTheFileAtItsAddressAndNothingOutside) {
    std::vector<uint8_t> bytes(3 * kBlock + 5);
    // i * 7 alone repeats every 256 bytes and would look the same in each block. The i / 251 term
    // shifts it: offset 0 holds 0, offset kBlock holds 5, so a byte served from the wrong block
    // shows up.
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + i / 251);
    add("big!" + write_file("a.img", bytes) + "@0x1000");
    EXPECT_EQ(byte_at(0xfff), -1);
    EXPECT_EQ(byte_at(0x1000 + bytes.size()), -1);
    EXPECT_FALSE(section().is_modified());
    // Both sides of a block boundary, the last byte of the short final block, then back to the
    // first block.
    for (uint64_t i :
         {uint64_t(0), kBlock - 1, kBlock, 2 * kBlock + 3, 3 * kBlock + 4, uint64_t(1)})
        EXPECT_EQ(byte_at(0x1000 + i), bytes[i]) << i;
}

TEST_F(Big, EvictedBlocksAreReadAgain) {
    // More blocks than the cache holds, visited forwards and then backwards.
    const uint64_t blocks = 300;
    add("big!" + sparse_file("s.img", blocks));
    for (int pass = 0; pass < 2; ++pass) {
        for (uint64_t k = 0; k < blocks; ++k) {
            uint64_t b = pass == 0 ? k : blocks - 1 - k;
            ASSERT_EQ(byte_at(b * kBlock), int(b & 0xff)) << b;
            ASSERT_EQ(byte_at(b * kBlock + 1), int(b >> 8)) << b;
            // Never written, so this byte comes from a hole in the file and must read as zero.
            ASSERT_EQ(byte_at(b * kBlock + 2), 0) << b;
        }
    }
}

TEST_F(Big, EditsStayInMemoryUntilSavedThenOnlyTheyAreWritten) {
    std::vector<uint8_t> bytes(2 * kBlock, 0x5a);
    std::string path = write_file("e.img", bytes);
    add("big!" + path + "@0x100");
    ASSERT_TRUE(section().write_byte(0x100 + 3, 0x11));
    // This edit and the next fall on either side of a block boundary, so save has two blocks to
    // handle.
    ASSERT_TRUE(section().write_byte(0x100 + kBlock - 1, 0x22));
    ASSERT_TRUE(section().write_byte(0x100 + kBlock, 0x33));
    EXPECT_FALSE(section().write_byte(0x100 + 2 * kBlock, 0x44));
    EXPECT_TRUE(section().is_modified());
    EXPECT_EQ(byte_at(0x100 + 3), 0x11);
    EXPECT_EQ(byte_at(0x100 + 4), 0x5a);
    // The edits are visible through the section while the file still has its old contents.
    EXPECT_EQ(read_file(path), bytes);

    ASSERT_TRUE(section().save());
    EXPECT_FALSE(section().is_modified());
    bytes[3] = 0x11, bytes[kBlock - 1] = 0x22, bytes[kBlock] = 0x33;
    EXPECT_EQ(read_file(path), bytes);
    EXPECT_EQ(byte_at(0x100 + kBlock), 0x33);
}

TEST_F(Big, AFailedSaveKeepsEveryEditForTheNextOne) {
    std::vector<uint8_t> bytes(kBlock, 0);
    std::string path = write_file("f.img", bytes);
    add("big!" + path);
    ASSERT_TRUE(section().write_byte(8, 0xaa));
    ASSERT_TRUE(section().write_byte(4000, 0xbb));
    // A file size limit below the second edit makes its write fail.
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    // Exceeding the limit raises SIGXFSZ, which kills the process by default; ignored, it lets the
    // write fail with an error instead.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit low = old;
    // Offset 8 lies below the limit and 4000 above it. Only the soft limit is lowered, so it can
    // be raised again afterwards.
    low.rlim_cur = 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);
    // The result is kept and checked later, once the limit and the signal handler are restored.
    bool saved = section().save();
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_FALSE(saved);
    EXPECT_TRUE(section().is_modified());
    EXPECT_EQ(byte_at(4000), 0xbb);

    // No edit is repeated here: this save must write what the failed one kept.
    ASSERT_TRUE(section().save());
    bytes[8] = 0xaa, bytes[4000] = 0xbb;
    EXPECT_EQ(read_file(path), bytes);
}

TEST_F(Big, AFileThatShrinksFailsItsLostBytes) {
    std::string path = write_file("t.img", std::vector<uint8_t>(3 * kBlock, 1));
    add("big!" + path);
    EXPECT_EQ(byte_at(5), 1);
    ASSERT_EQ(::truncate(path.c_str(), 10), 0);
    // Block 2 has not been read yet, so this read has to go to the file, which now ends at 10.
    EXPECT_EQ(byte_at(2 * kBlock), -1);
    // After the refresh the section follows the new size: 9 is the last valid offset, and 10 can
    // be neither read nor written.
    section().refresh();
    EXPECT_EQ(byte_at(9), 1);
    EXPECT_EQ(byte_at(10), -1);
    EXPECT_FALSE(section().write_byte(10, 0));
}

TEST_F(Big, AFileOpenOnlyForReadingRefusesEdits) {
    std::string path = write_file("r.img", {1, 2, 3});
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    // Root bypasses permission bits, so the check needs an unprivileged user; the 0755 above lets
    // that user reach the file. Both conditions fold into one result, 0 for success.
    EXPECT_EQ(run_unprivileged([&] {
                  add("big!" + path);
                  return byte_at(2) == 3 && !section().write_byte(2, 9) ? 0 : 1;
              }),
              0);
}

TEST_F(Big, BadArgumentsGiveTheirMessages) {
    ::mkdir((dir + "/sub").c_str(), 0755);
    ASSERT_EQ(::mkfifo((dir + "/fifo").c_str(), 0644), 0);
    const std::pair<std::string, std::string> cases[] = {
        {"big!", "missing file name"},
        {"big!@0x10", "missing file name"},
        {"big!" + dir + "/nothere.img", "can't open file"},
        {"big!" + dir + "/sub", "can't open file"},
        {"big!" + dir + "/fifo", "not a file or block device"},
        {"big!/dev/null", "not a file or block device"},
    };
    for (const auto& [argument, message] : cases) EXPECT_EQ(refused(argument), message) << argument;
    // A refused argument must leave no section behind.
    EXPECT_EQ(address_space().sections.count(), 0);
}
} // namespace
