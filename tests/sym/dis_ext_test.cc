// Disassembler libraries built beside these tests, loaded through the
// dynamic loader as zv loads them.
#include "sym/dis_ext.h"
#include "sym/sym_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

// Sixteen bytes of memory at 0x1000; nothing anywhere else.
constexpr uint64_t memory_base = 0x1000;
uint8_t memory[16] = {3, 0xaa, 0xbb, 1, 2, 0x99, 0, 0xff, 0, 0, 0, 0, 0, 0, 5, 1};

bool read_memory(uint64_t address, uint8_t* out) {
    if (address < memory_base || address - memory_base >= sizeof memory) return false;
    *out = memory[address - memory_base];
    return true;
}

class DisExtTest : public testing::Test {
  protected:
    void SetUp() override { sym_table().clear(); }
    void TearDown() override {
        release_disassembler();
        sym_table().clear();
    }

    DisExt& load(const char* name) {
        DisExt* d = load_disassembler(name, read_memory);
        EXPECT_NE(d, nullptr);
        EXPECT_STREQ(d->message.c_str(), "") << name;
        EXPECT_EQ(dis_ext(), d);
        return *d;
    }

    static std::string text_at(DisExt& d, uint64_t address, uint64_t* length = nullptr) {
        char text[zvdis_text_max + 1];
        uint64_t n = 0;
        if (!d.disassemble(address, n, text)) return "(failed)";
        if (length) *length = n;
        return text;
    }
};

TEST_F(DisExtTest, LoadFailuresGiveTheirMessages) {
    const struct {
        const char* name;
        const char* message;
    } cases[] = {
        {"", "missing disassembler extension name"},
        {"nosuchdis", "can't load shared library"},
        {"dispart", "can't find ZV disassembler extension entrypoints"},
    };
    for (const auto& c : cases) {
        DisExt* d = load_disassembler(c.name, read_memory);
        ASSERT_NE(d, nullptr);
        EXPECT_STREQ(d->message.c_str(), c.message);
        EXPECT_EQ(dis_ext(), nullptr);
        release_disassembler();
    }
}

TEST_F(DisExtTest, ThirtyTwoBitPairOnly) {
    DisExt& d = load("dis32");
    uint64_t length = 0;
    EXPECT_EQ(text_at(d, 0xfffffffe, &length), "dis32 fffffffe");
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(text_at(d, 0x123456789), "dis32 23456789"); // cut to 32 bits
    uint64_t target = 0;
    EXPECT_FALSE(d.has_code_reference() || d.has_data_reference());
    EXPECT_FALSE(d.code_reference(0, target));
    EXPECT_FALSE(d.data_reference(0, target));
    SharedStr message;
    EXPECT_FALSE(d.set_disassembler_options("x", message));
    EXPECT_STREQ(message.c_str(), "disassembler does not support options");
}

TEST_F(DisExtTest, BothFamiliesUseOnlyThe64BitOnes) {
    DisExt& d = load("disboth");
    EXPECT_EQ(text_at(d, 0x123456789), "both64 123456789 init32=0 init64=1 context=1");
    uint64_t target = 0;
    ASSERT_TRUE(d.code_reference(0x100000000, target));
    EXPECT_EQ(target, 0x100000100u);
    ASSERT_TRUE(d.data_reference(0x100000000, target));
    EXPECT_EQ(target, 0x100000200u);

    SharedStr message;
    EXPECT_TRUE(d.set_disassembler_options("ok", message));
    EXPECT_FALSE(d.set_disassembler_options("nope", message));
    EXPECT_STREQ(message.c_str(), "unknown option");
    EXPECT_FALSE(d.set_disassembler_options("silent", message));
    EXPECT_STREQ(message.c_str(), "bad disassembler options");
}

// The 64-bit init is the one called whenever it exists, even beside a
// 32-bit disassemble only.
TEST_F(DisExtTest, SixtyFourBitInitWinsWheneverPresent) {
    DisExt& d = load("dismix");
    EXPECT_EQ(text_at(d, 0x123456789), "mix32 23456789 init32=0 init64=1");
}

TEST_F(DisExtTest, ReleaseCallsTermOnce) {
    std::string trace = testing::TempDir() + "zvdis_trace";
    std::remove(trace.c_str());
    setenv("ZVDIS_TRACE", trace.c_str(), 1);
    load("disboth");
    release_disassembler();
    release_disassembler(); // nothing left to release
    unsetenv("ZVDIS_TRACE");
    EXPECT_EQ(dis_ext(), nullptr);
    std::ifstream in(trace);
    std::stringstream lines;
    lines << in.rdbuf();
    EXPECT_EQ(lines.str(), "zvdisboth term\n");
    std::remove(trace.c_str());
}

// The library reads through the installed callback and names addresses
// through the process-wide table, within its display limit.
TEST_F(DisExtTest, CallbacksReadMemoryAndFindSymbols) {
    SymTable& table = sym_table();
    ASSERT_TRUE(table.add_symbol(0x1000, "code"));
    DisExt& d = load("dismem");
    uint64_t length = 0;
    EXPECT_EQ(text_at(d, 0x1000, &length), "db aa bb <code+0x0>");
    EXPECT_EQ(length, 3u);
    EXPECT_EQ(text_at(d, 0x1003), "db <code+0x3>");
    table.set_display_limit(2);
    EXPECT_EQ(text_at(d, 0x1003), "db <none>");
    table.set_display_limit(~uint64_t{0});
    EXPECT_EQ(text_at(d, 0x1004), "db 99 <code+0x4>");
    EXPECT_EQ(text_at(d, 0x1006, &length), "db <code+0x6>"); // nothing decodes here
    EXPECT_EQ(length, 0u);
    // Past the contract's 200 characters the text is cut.
    EXPECT_EQ(text_at(d, 0x1007), std::string(zvdis_text_max, 'x'));
    // The instruction runs off the end of memory; no memory at all below.
    EXPECT_EQ(text_at(d, 0x100e), "(failed)");
    EXPECT_EQ(text_at(d, 0x1010), "(failed)");
    EXPECT_EQ(text_at(d, 0x800), "(failed)");
    // Code references come from the 32-bit entry point, data ones not at all.
    uint64_t target = 0;
    ASSERT_TRUE(d.code_reference(0x1fffffff8, target));
    EXPECT_EQ(target, 8u); // 0xfffffff8 + 0x10 in the library's 32 bits
    EXPECT_FALSE(d.data_reference(0x1000, target));
}

} // namespace
