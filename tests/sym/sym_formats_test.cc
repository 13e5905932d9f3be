// Each format's fixture holds lines the format accepts and lines it skips;
// the loaded table must hold exactly the accepted symbols.
#include "sym/sym_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using Symbols = std::vector<std::pair<uint64_t, std::string>>;

// Sorting the pairs orders them by address and then by name. Symbols that share an address, such
// as the two at 0 in the arm case, thus compare the same way whatever order the table gives them.
Symbols contents(const SymTable& table) {
    Symbols all;
    for (int32_t i = 0; i < table.count(); ++i)
        all.emplace_back(table.by_address(i).address, table.by_address(i).name);
    std::sort(all.begin(), all.end());
    return all;
}

// The symbols hold the addresses after the bias is added. With bias 0x1000, _stext at 0xc0100000
// in the file is expected at 0xc0101000, and an expected 0xfff, being less than the bias, can only
// come from a sum that wrapped round.
struct FormatCase {
    const char* format;
    const char* file;
    uint64_t bias;
    Symbols symbols;
};

// The code and data formats of a pair read the same fixture, so each case also proves that the
// symbols of the other kind are left out: nw_nw.sym gives beta only as data, and alpha, gamma and
// again only as code.
const FormatCase format_cases[] = {
    {"arm",
     "arm.sym",
     0,
     {{0, "_start"}, {0, "nohex"}, {0x12ab, "Loop"}, {0x8000, "main"}, {0xfffffffe, "high"}}},
    {"ksyms",
     "ksyms.sym",
     0x1000,
     {{0xfff, "wraps"},
      {0xc0101000, "_stext"},
      {0xc01010ab, "Upper"},
      {0xc0124456, "printk_R1b7d4074"},
      {0xc0301000, "mod_sym"}}},
    {"ksyms_R",
     "ksyms_R.sym",
     0,
     {{0xc0123456, "printk"},
      {0xc0123457, "printk_R1b7d407"},
      {0xc0123458, "printk_R1B7D4074"},
      {0xc0123459, "kfree"},
      {0xc012345a, "_R1b7d4074"},
      {0xc012345b, "vmalloc_Rsmp_1b7d4074"},
      {0xc012345c, "x_R12345678"}}},
    {"ksyms_Rsmp_",
     "ksyms_Rsmp_.sym",
     0,
     {{0xc0100000, "schedule"}, {0xc0100001, "other_R12345678"}, {0xc0100002, "wide"}}},
    {"ksyms_R2gig_",
     "ksyms_R2gig_.sym",
     0,
     {{0xc0100000, "schedule"}, {0xc0100001, "wide"}, {0xc0100002, "other_Rsmp_12345678"}}},
    {"ksyms_Rsmp2gig_",
     "ksyms_Rsmp2gig_.sym",
     0,
     {{0xc0100000, "kmalloc"}, {0xc0100001, "kmalloc_Rsmp_deadbeef"}, {0xc0100002, "kfree"}}},
    {"aix_nm",
     "aix_nm.sym",
     0,
     {{12, "abs"},
      {0x10000100, ".main"},
      {0x10000200, "X::operator new(unsigned long)"},
      {0x10000400, "std::vector<int, std::allocator<int> >::size()"},
      {0x10000500, "X::operator<(X const&)"},
      {0x20000010, "flag"},
      {0x20000020, "table"},
      {0x40000000, "bss_thing"}}},
    {"map", "map.sym", 0, {{0x1234, "_main"}, {0x100020, "start"}, {0xffffffff, "top"}}},
    {"nw_wc_code", "nw_wc.sym", 0, {{0x1000, "main"}, {0x2000, "helper"}, {0x3000, "spaced"}}},
    {"nw_wc_data", "nw_wc.sym", 0x10, {{0x4010, "counter"}, {0x9010, "table"}}},
    {"nw_nw_code", "nw_nw.sym", 0, {{0x2000, "alpha"}, {0x4000, "gamma"}, {0x8000, "again"}}},
    {"nw_nw_data", "nw_nw.sym", 0, {{0x3000, "beta"}}},
    {"l80",
     "l80.sym",
     0,
     {{0, "NOTHEX"},
      {0x100, "START"},
      {0x200, "LOOP"},
      {0x300, "TABS"},
      {0x400, "trailing_addr_ignored"},
      {0x600, "PREFIXED"}}},
    {"noi",
     "noi.sym",
     0,
     {{0x40, "octal"},
      {100, "decimal"},
      {0x100, "_main"},
      {0x200, "_data_start"},
      {0x280, "_data_end"},
      {0x300, "_code"},
      {0x310, "_code_start"},
      {0x4ff, "_b_end"},
      {0x500, "_b"},
      {0xffffffff, "negative"}}},
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FormatCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.format;
}

class FormatTest : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, LoadsExactlyTheAcceptedLines) {
    const FormatCase& c = GetParam();
    SymTable table;
    std::string path = std::string(ZV_SYM_DATA "/") + c.file;
    ASSERT_TRUE(table.load_symbols(path.c_str(), c.format, c.bias));
    // The parameter is const, so a copy is sorted. It has to get the same order as contents()
    // gives, or equal sets would compare as different.
    Symbols want = c.symbols;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(contents(table), want);
    // The comparison above went through the address order; this goes through the name order, which
    // must reach the same symbols. Only the success of the lookup is checked, not the address
    // found.
    for (const auto& [address, name] : want) {
        uint64_t found = 0;
        EXPECT_TRUE(table.find_by_name(name.c_str(), found)) << name;
    }
}

// GoogleTest wants unique test names and advises against underscores in them. Taking them out
// turns ksyms_Rsmp_ into ksymsRsmp; two formats that differ only in underscores would clash here.
std::string case_name(const testing::TestParamInfo<FormatCase>& info) {
    std::string name = info.param.format;
    name.erase(std::remove(name.begin(), name.end(), '_'), name.end());
    return name;
}

INSTANTIATE_TEST_SUITE_P(AllFormats, FormatTest, testing::ValuesIn(format_cases), case_name);

} // namespace
