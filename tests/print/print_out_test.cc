// The print-out of -p: the starting panel's lines on standard output, cut
// and made printable, and failure when standard output fails.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <iostream>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/process_state.h"
#include "base/settings.h"
#include "defs/model.h"
#include "defs/parser.h"
#include "mem/address_space.h"
#include "mem/mem_section.h"
#include "print/print_out.h"
#include "support/test_bytes.h"
#include "sym/sym_table.h"

namespace {

// Definitions, memory sections, settings and symbols are reached through process-wide functions
// such as find_def and address_space(), so the reset on both sides keeps one test's leftovers out
// of the next.
class PrintOutTest : public ::testing::Test {
  protected:
    void SetUp() override { reset(); }
    void TearDown() override { reset(); }
    static void reset() { reset_process_state(); }
    // A failed ASSERT_TRUE leaves only this helper, not the test that called it; the test runs on
    // and find_def may then come back null.
    static void parse(const std::string& text) {
        Parser p{std::string_view(text)};
        ASSERT_TRUE(p.parse_file()) << text << "\n" << p.messages();
    }
    static void place(uint64_t base, std::vector<uint8_t> bytes) {
        address_space().sections.append(new TestBytes(base, std::move(bytes)));
    }
    // What print_definition writes, and its result.
    static std::string print(const char* def, uint64_t address, const char* field, int detail,
                             bool* ok = nullptr) {
        Defn* d = find_def(def);
        EXPECT_NE(d, nullptr);
        Field* f = field ? find_field(d, field) : nullptr;
        // Capturing starts after the lookups, so the text holds only what print_definition writes.
        // GetCapturedStdout ends the capture and must run before the next print starts another.
        testing::internal::CaptureStdout();
        bool result = print_definition(d, address, f, detail);
        std::string out = testing::internal::GetCapturedStdout();
        if (ok) *ok = result;
        return out;
    }
};

TEST_F(PrintOutTest, MembersOfTheDefOneLinePerField) {
    parse(
        R"(def rec { n16 dec "len"; n8 hex "kind"; 2 n8 dec open "pair"; expr "len + 1" dec "next"; })");
    // The bytes are len 4 (little-endian), kind 0xab and the pair 1,2. The expr field takes no
    // bytes: next is computed as 4 + 1 = 5, and its address 0x105 is simply where pair ends.
    place(0x100, {4, 0, 0xab, 1, 2});
    bool ok = false;
    EXPECT_EQ(print("rec", 0x100, nullptr, 3, &ok),
              "len  : 4\nkind : 0xab\npair : [1,2]\nnext : 5\n");
    EXPECT_TRUE(ok);
    settings().show_addresses = true;
    EXPECT_EQ(print("rec", 0x100, nullptr, 0),
              "0x00000100 : len  : 4\n0x00000102 : kind : 0xab\n0x00000103 : pair : [1,2]\n"
              "0x00000105 : next : 5\n");
}

TEST_F(PrintOutTest, ArrayOfRecordsWithStartDetail) {
    parse(R"(def rec { n8 dec "a"; n8 hex "b"; expr "a * 2" dec "twice"; })"
          "\n"
          R"(def file { n8 "count"; 3 rec "recs"; })");
    // The count is byte 0 and the records follow from byte 1, two bytes each, since the expr
    // member adds none. Detail 0 gives only the type name; detail 1 opens each record, so the
    // first becomes a = 1, b = 0x02 and twice = 1 * 2.
    place(0x0, {3, 1, 2, 3, 4, 5, 6});
    EXPECT_EQ(print("file", 0, "recs", 0), "[0x000] : rec\n[0x001] : rec\n[0x002] : rec\n");
    EXPECT_EQ(print("file", 0, "recs", 1),
              "[0x000] : {1,0x02,2}\n[0x001] : {3,0x04,6}\n[0x002] : {5,0x06,10}\n");
}

TEST_F(PrintOutTest, EverySessionOfTheSameFieldPrintsAlike) {
    // The start detail raises the field for one print only: a second
    // session of the same field must not see it raised twice.
    parse(R"(def in { n8 dec "x"; } def rec { n8 dec "a"; in "i"; } def main { 2 rec "r"; })");
    place(0, {1, 2, 3, 4});
    const std::string once = "[0x000] : {1,in}\n[0x001] : {3,in}\n";
    EXPECT_EQ(print("main", 0, "r", 1), once);
    EXPECT_EQ(print("main", 0, "r", 1), once);
    // Both prints worked from this same Field, so its stored detail is checked as well as the
    // text: a raise left behind would show up here as a larger number.
    EXPECT_EQ(find_field(find_def("main"), "r")->detail, 1u);
}

TEST_F(PrintOutTest, LinkedListThroughASelfPointingField) {
    parse(R"(def node { n8 dec "v"; n8 hex ptr node "next"; })");
    // Each node is two bytes, and next names another node: 0x10 leads to 0x12, then 0x14, then
    // back to 0x10. That address has been printed already, so the walk ends with the loop message
    // instead of going round again.
    place(0x10, {1, 0x12, 2, 0x14, 3, 0x10});
    EXPECT_EQ(print("node", 0x10, "next", 1),
              "[0x000] : {1,0x12->node}\n[0x001] : {2,0x14->node}\n[0x002] : {3,0x10->node}\n"
              "... looped back to 0x00000010\n");
}

TEST_F(PrintOutTest, StartFieldWithACountTextPrintsTheInstancesElements) {
    parse(R"(def rec { n8 dec "len"; buf "len" asc "text"; })"
          "\n"
          R"(def table { n8 dec "n"; n16 count "n" hex "items"; rec count "n" "recs"; })");
    // With n = 2, items takes the four bytes from 0x101 and recs starts at 0x105. The records
    // differ in size: 1,'a' is two bytes and 3,'b','c','d' is four, so the second starts at offset
    // 2. Offsets count from the first element, not from the table. The table at 0x200 has n = 0
    // and so no elements.
    place(0x100, {2, 0x34, 0x12, 0x78, 0x56, 1, 'a', 3, 'b', 'c', 'd'});
    place(0x200, {0});
    settings().show_offsets = settings().show_lengths = true;
    const struct {
        uint64_t at;
        const char* field;
        const char* printed;
    } cases[] = {
        {0x100, "items",
         "+0x00000000 : L 0x00000002 : [0x000] : 0x1234\n"
         "+0x00000002 : L 0x00000002 : [0x001] : 0x5678\n"},
        {0x100, "recs",
         "+0x00000000 : L 0x00000002 : [0x000] : {1,\"a\"}\n"
         "+0x00000002 : L 0x00000004 : [0x001] : {3,\"bcd\"}\n"},
        {0x200, "items", "no elements\n"},
        {0x200, "recs", "no elements\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(print("table", c.at, c.field, 1), c.printed) << c.field;
}

TEST_F(PrintOutTest, SelfPointersWithACountTextAreAnArrayAndWithAnIfTextAList) {
    parse(R"(def node { n8 dec "n"; n8 hex count "n" ptr node "kids"; })"
          "\n"
          R"(def lnode { n8 dec "v"; n8 hex if "v" ptr lnode "next"; })");
    // As node, n = 2 makes kids the two bytes 3 and 0, shown as elements and not followed. As
    // lnode, next is followed from 0 to 3 to 4, overlapping nodes included; v is non-zero in each,
    // so next is present. The pointer at address 5 is 0, which ends the list.
    place(0, {2, 3, 0, 1, 4, 0, 0, 0});
    EXPECT_EQ(print("node", 0, "kids", 0), "[0x000] : 0x03->node\n[0x001] : 0x00->node\n");
    EXPECT_EQ(print("lnode", 0, "next", 1),
              "[0x000] : {2,0x03->lnode}\n[0x001] : {1,0x04->lnode}\n[0x002] : {4,0x00->lnode}\n"
              "... can't follow null pointer at 0x00000005\n");
}

TEST_F(PrintOutTest, StartDefWithAByteOrderTextPrintsTheChosenOrder) {
    // The first byte chooses: non-zero is big-endian for be, little for le.
    parse(R"(def b be "[n8 .]" { n8 dec "flag"; n16 hex "v"; 2 n16 hex open "arr"; })"
          "\n"
          R"(def l le "[n8 .]" { n8 dec "flag"; n16 be hex "v"; })");
    place(0x10, {1, 0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc});
    place(0x20, {0, 0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc});
    EXPECT_EQ(print("b", 0x10, nullptr, 0), "flag : 1\nv    : 0x1234\narr  : [0x5678,0x9abc]\n");
    EXPECT_EQ(print("b", 0x20, nullptr, 0), "flag : 0\nv    : 0x3412\narr  : [0x7856,0xbc9a]\n");
    // Starting at a field keeps the order chosen by the instance: the flag is still read at 0x10,
    // not at the array's own address.
    EXPECT_EQ(print("b", 0x10, "arr", 1), "[0x000] : 0x5678\n[0x001] : 0x9abc\n");
    // The field v declares be itself, yet with flag 1 the bytes 12 34 read as 0x3412: the order
    // chosen for the def wins over the field's.
    EXPECT_EQ(print("l", 0x10, nullptr, 0), "flag : 1\nv    : 0x3412\n");
    EXPECT_EQ(print("l", 0x20, nullptr, 0), "flag : 0\nv    : 0x1234\n");
}

TEST_F(PrintOutTest, LinesAreCutAt500AndUnprintableBytesShowAsDots) {
    parse(R"(def d { buf 600 asc "b"; })");
    place(0x10004000, std::vector<uint8_t>(600, 'x'));
    ASSERT_TRUE(sym_table().add_symbol(0x10004000, "s\x7fy\tm"));
    settings().show_addresses = settings().symbolic_addresses = true;
    // The symbol column is 20 wide, the offset 11 and the text up to the opening quote 8, so 39
    // characters come before the x's. The cut at 500 leaves 461 of them and no closing quote; the
    // newline is added after the cut.
    std::string line =
        "s.y.m" + std::string(15, ' ') + "+0x00000000 : b : \"" + std::string(498, 'x');
    EXPECT_EQ(print("d", 0x10004000, nullptr, 0), line.substr(0, 500) + "\n");
}

TEST_F(PrintOutTest, FailsWhenStandardOutputFails) {
    parse(R"(def d { n8 "a"; n8 "b"; })");
    place(0, {1, 2});
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]); // no reader: every write fails
    // Output still buffered from earlier must reach the real standard output before descriptor 1
    // is switched, or it would go to the broken pipe and be lost.
    std::fflush(stdout);
    int saved = dup(1);
    dup2(fds[1], 1);
    close(fds[1]);
    // By default SIGPIPE would end the whole test process at the first write; ignored, it lets the
    // write fail with an error that can be reported.
    auto old = std::signal(SIGPIPE, SIG_IGN);
    bool ok = print_definition(find_def("d"), 0, nullptr, 0);
    std::signal(SIGPIPE, old);
    dup2(saved, 1);
    close(saved);
    // The error states of stdout and std::cout stay set after the descriptor is restored, so both
    // are cleared for the tests that follow. The result is checked last so that a failure message
    // can be seen.
    std::clearerr(stdout);
    std::cout.clear();
    EXPECT_FALSE(ok);
}

} // namespace
