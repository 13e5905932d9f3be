// New contents, copy, paste, external edit and zero over byte ranges of
// real files and of memory that refuses some bytes.

#include "command_fixture.h"

#include "base/settings.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {

using Bytes = std::vector<uint8_t>;

// Adds nothing to the fixture but gives these tests a suite name of their own. Throughout, keys()
// queues the answers before the command that will read them is called.
class ByteRangeTest : public CommandTest {};

TEST_F(ByteRangeTest, NewBytesAreStoredAndSavedToTheFile) {
    MemSectionFile& file = place_file(0x1000, {1, 2, 3, 4, 5, 6});
    // The expression gives five bytes, a, b, ff, 00 and ee, for a range of four. The ee is
    // dropped, and the 6 at 0x1005 must survive.
    keys("\"ab\" concat @ff00ee\r");
    EXPECT_EQ(enter_new_bytes(0x1001, 4, false), 1);
    EXPECT_EQ(status(), "applied changes");
    EXPECT_EQ(memory(0x1000, 6), (Bytes{1, 'a', 'b', 0xff, 0, 6}));
    EXPECT_TRUE(file.is_modified());
    // The opposite case: one byte for a range of eight. Only 0x1003 changes, and the rest of the
    // range is neither filled nor cleared.
    keys("\"z\"\r");
    EXPECT_EQ(enter_new_bytes(0x1003, 8, true), 1);
    EXPECT_EQ(memory(0x1000, 6), (Bytes{1, 'a', 'b', 'z', 0, 6}));
    ASSERT_TRUE(file.save());
    EXPECT_EQ(file_bytes(file.path.c_str()), (Bytes{1, 'a', 'b', 'z', 0, 6}));
}

TEST_F(ByteRangeTest, NewBytesFailures) {
    // The last argument is where this memory starts to refuse stores, so of "abc" only the bytes
    // for 0x1000 and 0x1001 get in.
    GuardedBytes& mem = place_guarded(0x1000, Bytes(8, 9), ~uint64_t{0}, 0x1002);
    keys("\"abc\"\r");
    EXPECT_EQ(enter_new_bytes(0x1000, 8, false), 0);
    EXPECT_EQ(status(), "can't apply changes");
    EXPECT_EQ(mem.bytes, (Bytes{'a', 'b', 9, 9, 9, 9, 9, 9})); // what was stored stays
    // The closing quote is missing. The test leaves the wording of the error open and asks only
    // that no success is reported.
    keys("\"abc\r");
    EXPECT_EQ(enter_new_bytes(0x1000, 8, false), 0);
    EXPECT_NE(status(), "applied changes");
    keys("\x1b");
    EXPECT_EQ(enter_new_bytes(0x1000, 8, false), 0);
    EXPECT_EQ(status(), "aborted");
}

TEST_F(ByteRangeTest, CopyToAFileKeepsOnlyTheReadableBytes) {
    // Reading fails from 0x100a on, so 10 of the 16 bytes asked for reach the file, and the status
    // gives that length, 0xa, instead of the length asked for.
    place_guarded(0x1000, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, 0x100a);
    const std::string name = fresh_name();
    keys(name + "\r");
    EXPECT_EQ(copy_bytes(0x1000, 16), 1);
    EXPECT_EQ(status(), "copied 0x00001000 length 0x0000000a to " + name);
    EXPECT_EQ(file_bytes(name), (Bytes{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    struct stat st {};
    ASSERT_EQ(::stat(name.c_str(), &st), 0);
}

TEST_F(ByteRangeTest, CopyFailures) {
    place_guarded(0x1000, Bytes(4, 1));
    // No keys are queued for this call, so the size has to be refused before the command asks for
    // a file name.
    EXPECT_EQ(copy_bytes(0x1000, byte_range_max + 1), 0);
    EXPECT_EQ(status(), "too much data to copy");
    EXPECT_TRUE(term->input.exhausted()); // nothing was asked
    keys(fresh_name() + "/inside\r");
    EXPECT_EQ(copy_bytes(0x1000, 4), 0);
    EXPECT_EQ(status(), "can't create file");
    // A file size limit of 2 bytes makes the write short.
    const std::string cut = fresh_name();
    rlimit old{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 2;
    // By default SIGXFSZ ends the process when a write goes past the limit. Ignored, it lets the
    // write fail with an error that the command can report.
    auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    keys(cut + "\r");
    // The result is kept and checked only after the limit and the handler are back. The limit
    // holds for the whole process, so a message written to a file by a failing check would be cut
    // as well.
    const int copied = copy_bytes(0x1000, 4);
    ::setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_EQ(copied, 0);
    EXPECT_EQ(status(), "can't write file");
    struct stat st {};
    EXPECT_NE(::stat(cut.c_str(), &st), 0); // the partial file is gone
    keys("\x1b");
    EXPECT_EQ(copy_bytes(0x1000, 4), 0);
    EXPECT_EQ(status(), "aborted");
    EXPECT_FALSE(memory_clipboard());
}

TEST_F(ByteRangeTest, ClipboardMovesBytes) {
    MemSectionFile& file = place_file(0x1000, {1, 2, 3, 4, 0, 0, 0, 0, 0, 0});
    // An empty answer in place of a file name means the memory clipboard.
    keys("\r");
    EXPECT_EQ(paste_bytes(0x1004, 4), 0);
    EXPECT_EQ(status(), "no memory clipboard");
    keys("\r");
    EXPECT_EQ(copy_bytes(0x1000, 4), 1);
    EXPECT_EQ(status(), "copied 0x00001000 length 0x00000004 to memory clipboard");
    EXPECT_FALSE(file.is_modified());
    keys("\r");
    // The clipboard holds four bytes and the range three, so the fourth is left out and 0x1008
    // stays 0.
    EXPECT_EQ(paste_bytes(0x1005, 3), 1);
    EXPECT_EQ(status(), "pasted 0x00001005 length 0x00000003 from memory clipboard");
    EXPECT_EQ(memory(0x1000, 10), (Bytes{1, 2, 3, 4, 0, 1, 2, 3, 0, 0}));
    keys("\r");
    // Ten bytes from 0x1000 end at 0x1009, so only two of the four clipboard bytes fit. Stopping
    // there still counts as success, with the real length in the status.
    EXPECT_EQ(paste_bytes(0x1008, 8), 1); // stops at the end of the file
    EXPECT_EQ(status(), "pasted 0x00001008 length 0x00000002 from memory clipboard");
    ASSERT_TRUE(file.save());
    EXPECT_EQ(file_bytes(file.path.c_str()), (Bytes{1, 2, 3, 4, 0, 1, 2, 3, 1, 2}));
}

TEST_F(ByteRangeTest, PasteFromAFile) {
    MemSectionFile& file = place_file(0x1000, Bytes(8, 0xee));
    const std::string three = make_file({7, 8, 9});
    keys(three + "\r");
    // The length pasted is the shorter of file and range: three bytes for a range of eight here,
    // two of the three further down. An empty file is a success of length 0, not a failure.
    EXPECT_EQ(paste_bytes(0x1000, 8), 1);
    EXPECT_EQ(status(), "pasted 0x00001000 length 0x00000003 from " + three);
    EXPECT_EQ(memory(0x1000, 8), (Bytes{7, 8, 9, 0xee, 0xee, 0xee, 0xee, 0xee}));
    keys(three + "\r");
    EXPECT_EQ(paste_bytes(0x1006, 2), 1); // cut to the range
    EXPECT_EQ(memory(0x1000, 8), (Bytes{7, 8, 9, 0xee, 0xee, 0xee, 7, 8}));
    const std::string empty = make_file({});
    keys(empty + "\r");
    EXPECT_EQ(paste_bytes(0x1000, 8), 1);
    EXPECT_EQ(status(), "pasted 0x00001000 length 0x00000000 from " + empty);
    ASSERT_TRUE(file.save());
    EXPECT_EQ(file_bytes(file.path.c_str()), (Bytes{7, 8, 9, 0xee, 0xee, 0xee, 7, 8}));
}

TEST_F(ByteRangeTest, PasteFailures) {
    GuardedBytes& mem = place_guarded(0x1000, Bytes(8, 0), ~uint64_t{0}, 0x1002);
    keys(fresh_name() + "\r");
    EXPECT_EQ(paste_bytes(0x1000, 8), 0);
    EXPECT_EQ(status(), "can't open file");
    // mkdtemp writes the final name into the buffer, so dir.data() is the real path afterwards. A
    // directory can be opened but not read, which sets this failure apart from the one above.
    std::vector<char> dir = temp_template("zvdir");
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    keys(std::string(dir.data()) + "\r");
    EXPECT_EQ(paste_bytes(0x1000, 8), 0);
    EXPECT_EQ(status(), "can't read file");
    ::rmdir(dir.data());
    const std::string big = make_file(Bytes(byte_range_max + 1, 5));
    keys(big + "\r");
    EXPECT_EQ(paste_bytes(0x1000, byte_range_max + 1), 0);
    EXPECT_EQ(status(), "too much data to paste");
    // A refusal part-way: the bytes before it stay stored and are counted.
    const std::string four = make_file({1, 2, 3, 4});
    keys(four + "\r");
    // A paste that stops part-way returns 1, while new bytes refused in the same place return 0.
    EXPECT_EQ(paste_bytes(0x1000, 8), 1);
    EXPECT_EQ(status(), "pasted 0x00001000 length 0x00000002 from " + four);
    EXPECT_EQ(mem.bytes, (Bytes{1, 2, 0, 0, 0, 0, 0, 0}));
    EXPECT_TRUE(mem.is_modified());
}

TEST_F(ByteRangeTest, ExternalEditRewritesTheRange) {
    MemSectionFile& file = place_file(0x1000, {'a', 'b', 'c', 'd', 'e', 'f'});
    const std::string log = fresh_name(), mode = fresh_name();
    // The command notes the file it was given and its permissions, then
    // turns it upper case and lengthens it, which must not reach past the
    // range read.
    keys("f() { echo \"$1\" >" + log + "; stat -c %a \"$1\" >" + mode + "; " +
         "tr a-z A-Z <\"$1\" >\"$1.u\"; echo XYZ >>\"$1.u\"; mv \"$1.u\" \"$1\"; }; f\r");
    // The range holds "bcd" and the command leaves "BCDXYZ" and a line break. Only the first three
    // bytes may come back, so the e at 0x1004 stays.
    EXPECT_EQ(edit_bytes_externally(0x1001, 3), 1);
    EXPECT_EQ(status(), "edited 0x00001001 length 0x00000003");
    EXPECT_EQ(memory(0x1000, 6), (Bytes{'a', 'B', 'C', 'D', 'e', 'f'}));
    Bytes noted = file_bytes(log);
    ASSERT_FALSE(noted.empty());
    // Drops the line break that echo added, which would otherwise be part of the path.
    std::string temp(noted.begin(), noted.end() - 1);
    struct stat st {};
    EXPECT_NE(::stat(temp.c_str(), &st), 0) << temp;           // removed
    EXPECT_EQ(file_bytes(mode), (Bytes{'6', '0', '0', '\n'})); // the owner's alone
    ASSERT_TRUE(file.save());
    EXPECT_EQ(file_bytes(file.path.c_str()), (Bytes{'a', 'B', 'C', 'D', 'e', 'f'}));
}

TEST_F(ByteRangeTest, ExternalEditFailuresRemoveTheTemporaryFile) {
    GuardedBytes& mem = place_guarded(0x1000, Bytes(4, 'a'), ~uint64_t{0}, 0x1002);
    settings().restricted = true;
    EXPECT_EQ(edit_bytes_externally(0x1000, 4), 0);
    EXPECT_EQ(status(), "restricted mode, shelling out disabled");
    // Has to be switched off again, or the edits below would be refused before they run their
    // commands.
    settings().restricted = false;
    keys("true\r");
    EXPECT_EQ(edit_bytes_externally(0x1000, byte_range_max + 1), 0);
    EXPECT_EQ(status(), "too much data to externally edit");
    const std::string log = fresh_name();
    // The command rewrites the file before it fails, so unchanged memory proves that the exit
    // status is checked before anything is stored. This first redirection starts the log, and the
    // later ones append to it.
    keys("f() { echo \"$1\" >" + log + "; printf XYZW >\"$1\"; exit 1; }; f\r");
    EXPECT_EQ(edit_bytes_externally(0x1000, 4), 0);
    EXPECT_EQ(status(), "error executing command");
    EXPECT_EQ(mem.bytes, (Bytes{'a', 'a', 'a', 'a'}));
    EXPECT_FALSE(mem.is_modified());
    keys("f() { echo \"$1\" >>" + log + "; rm \"$1\"; }; f\r");
    EXPECT_EQ(edit_bytes_externally(0x1000, 4), 0);
    EXPECT_EQ(status(), "can't reopen temporary file");
    // The edit itself succeeds, but memory refuses the third byte. X and Y stay stored although
    // the command returns 0.
    keys("f() { echo \"$1\" >>" + log + "; printf XYZW >\"$1\"; }; f\r");
    EXPECT_EQ(edit_bytes_externally(0x1000, 4), 0);
    EXPECT_EQ(status(), "can't update data");
    EXPECT_EQ(mem.bytes, (Bytes{'X', 'Y', 'a', 'a'}));
    EXPECT_TRUE(mem.is_modified());
    Bytes noted = file_bytes(log);
    std::string paths(noted.begin(), noted.end());
    // Takes the log line by line, one path for each command that ran, and checks that the file is
    // gone whichever way the edit failed.
    for (std::size_t at = 0, end; (end = paths.find('\n', at)) != std::string::npos; at = end + 1) {
        struct stat st {};
        EXPECT_NE(::stat(paths.substr(at, end - at).c_str(), &st), 0);
    }
    keys("\x1b");
    EXPECT_EQ(edit_bytes_externally(0x1000, 4), 0);
    EXPECT_EQ(status(), "aborted");
}

TEST_F(ByteRangeTest, ZeroCountsTheAcceptedBytes) {
    GuardedBytes& mem = place_guarded(0x1000, Bytes(6, 9), ~uint64_t{0}, 0x1004);
    // Six bytes are asked for from 0x1002, but stores are refused from 0x1004 on. The status gives
    // both the length asked for and the two bytes that changed, and the call still returns 1.
    EXPECT_EQ(zero_bytes(0x1002, 6), 1);
    EXPECT_EQ(status(), "zero of 0x00001002 length 0x00000006, 0x00000002 bytes zeroed");
    EXPECT_EQ(mem.bytes, (Bytes{9, 9, 0, 0, 9, 9}));
    EXPECT_EQ(zero_bytes(0x1000, byte_range_max + 1), 0);
    EXPECT_EQ(status(), "too much data to zero");
    EXPECT_EQ(mem.bytes, (Bytes{9, 9, 0, 0, 9, 9}));
}

TEST_F(ByteRangeTest, ProgressIsShownAtMostOnceASecond) {
    place_guarded(0x1000, Bytes(5, 1));
    // Static variables can be used in a lambda without a capture. They keep their values between
    // runs in one process, so both are set again below.
    static std::time_t now;
    static int reads;
    now = 100;
    reads = 0;
    // The clock moves on by a second at every third reading.
    progress_clock() = [] { return ++reads % 3 == 0 ? ++now : now; };
    // Only the difference counts, as the terminal may have been refreshed before.
    const int before = term->refreshes();
    EXPECT_EQ(zero_bytes(0x1000, 5), 1);
    const int shown = term->refreshes() - before;
    // The real clock goes back in before the checks, so that later tests don't run on the stepped
    // one.
    progress_clock() = [] { return std::time(nullptr); };
    EXPECT_GE(shown, 2);
    EXPECT_LE(shown, 3);
}

} // namespace
