// The column prefixes of data lines and the title address, under the
// settings that shape them.

#include "browse_fixture.h"

#include "browse/columns.h"
#include "sym/sym_table.h"

namespace {

// Symbols live for the whole process, so they sit above every address the
// other tests use.
constexpr uint64_t sym_main = 0x10001000;

class ColumnsTest : public BrowseTest {
  protected:
    void SetUp() override {
        BrowseTest::SetUp();
        ASSERT_TRUE(sym_table().add_symbol(sym_main, "main"));
        ASSERT_TRUE(sym_table().add_symbol(sym_main + 0x100, "a_very_long_symbol_name_indeed"));
    }
    static std::string address(uint64_t a) {
        TextOut out;
        put_address(out, a);
        return std::string(out.view());
    }
    static std::string index(uint32_t i) {
        TextOut out;
        put_index(out, i);
        return std::string(out.view());
    }
};

TEST_F(ColumnsTest, AddressColumn) {
    EXPECT_EQ(address(0x1004), "");
    settings().show_addresses = true;
    EXPECT_EQ(address(0x1004), "0x00001004 : ");
    settings().set_address_bits(12);
    // Twelve bits both cut the address to its low three hex digits and narrow the column to them.
    EXPECT_EQ(address(0x1004), "0x004 : ");
    settings().set_address_bits(32);
    settings().symbolic_addresses = true;
    // The name is padded or cut to 20 characters, and the offset follows even when it is zero, so
    // that the columns line up.
    EXPECT_EQ(address(sym_main + 4), "main                +0x00000004 : ");
    EXPECT_EQ(address(sym_main), "main                +0x00000000 : ");
    EXPECT_EQ(address(sym_main + 0x101), "a_very_long_symbol_n+0x00000001 : ");
    // No symbol lies at or below this address, so it is shown as a number. The 21 spaces stand for
    // the name and the plus sign, which keeps the digits aligned.
    EXPECT_EQ(address(0x1004), std::string(21, ' ') + "0x00001004 : ");
}

TEST_F(ColumnsTest, OffsetAndLengthColumns) {
    settings().show_offsets = true;
    settings().show_lengths = true;
    TextOut out;
    put_offset(out, 4);
    // The offset is read as signed, so a huge unsigned value is shown as a small negative one.
    put_offset(out, uint64_t(-8));
    put_length(out, 2);
    EXPECT_EQ(out.view(), "+0x00000004 : -0x00000008 : L 0x00000002 : ");
}

TEST_F(ColumnsTest, TitleAddress) {
    TextOut out;
    put_title_address(out, sym_main + 0x10);
    out.put('|');
    settings().symbolic_addresses = true;
    put_title_address(out, sym_main + 0x10);
    out.put('|');
    put_title_address(out, sym_main);
    out.put('|');
    put_title_address(out, 0x20);
    // Unlike the address column, the title doesn't pad the name and leaves out an offset of zero.
    // The bars keep the four results apart in one string.
    EXPECT_EQ(out.view(), "0x10001010|main+0x00000010|main|0x00000020");
}

struct IndexCase {
    uint32_t base;
    uint32_t max_lines;
    uint32_t index;
    const char* text;
};

// The width fits the largest index, max_lines - 1: a limit of 1000 needs three decimal digits, for
// 999. Binary widths are rounded up to a multiple of four, so a limit of 300 needs 9 bits and gets
// 12, and 5000 needs 13 and gets 16.
const IndexCase index_cases[] = {
    {index_hex, 4096, 10, "[0x00a] : "},
    {index_hex, 256, 10, "[0x0a] : "},
    {index_hex, 65536, 10, "[0x000a] : "},
    {index_hex, 4096, 0x12345, "[0x12345] : "}, // wider than the width: in full
    {index_ascii, 4096, 65, "['A'] : "},
    {index_ascii, 4096, 0x141, "['A'] : "}, // the low byte
    {index_ascii, 4096, 7, "['.'] : "},
    {index_ebcdic, 4096, 0xc1, "['A'] : "},
    {index_ebcdic, 4096, 65, "['.'] : "},
    {index_binary, 256, 5, "[0b00000101] : "},
    {index_binary, 300, 5, "[0b000000000101] : "},
    {index_binary, 5000, 5, "[0b0000000000000101] : "},
    {index_octal, 512, 8, "[0o010] : "},
    {index_octal, 4096, 8, "[0o0010] : "},
    {index_octal, 32768, 8, "[0o00010] : "},
    {index_octal, 65536, 8, "[0o000010] : "},
    {index_decimal, 1000, 7, "[  7] : "},
    {index_decimal, 4096, 7, "[   7] : "},
    {index_decimal, 65536, 7, "[    7] : "},
};

TEST_F(ColumnsTest, IndexColumnFollowsBaseAndMaxLines) {
    for (const IndexCase& c : index_cases) {
        settings().index_base = c.base;
        settings().max_lines = c.max_lines;
        // The new base takes effect through this call, made after both settings are in place.
        update_index_formats();
        EXPECT_EQ(index(c.index), c.text) << c.base << " " << c.max_lines << " " << c.index;
    }
}

TEST_F(ColumnsTest, IndexWidthsNoticeAChangeOfMaxLines) {
    settings().index_base = index_binary;
    settings().max_lines = 256;
    EXPECT_EQ(index(5), "[0b00000101] : ");
    // The width must follow the limit by itself here: 8 digits for 256 would be too few for index
    // 299.
    settings().max_lines = 300; // without update_index_formats
    EXPECT_EQ(index(5), "[0b000000000101] : ");
    settings().show_indices = false;
    EXPECT_EQ(index(5), "");
}

} // namespace
