/*
 * Checks the symbol table through its public calls: symbols go in one by one or as text in a named
 * format, and come out by address, by name or by position in either order. Most tests build a
 * small table of their own, and load_text feeds it from a string, so that the input stands beside
 * what is expected of it. Two tests use random input with fixed seeds and check rules instead of
 * listed results: both orders stay sorted, and a name that was taken is found again. Others cover
 * clearing, failed loads and the limits on line and name length.
 */
#include "sym/sym_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// The table loaded from a text, through a stream.
bool load_text(SymTable& table, const std::string& text, const char* format, uint64_t bias = 0) {
    // Mode "r" only reads, which is what makes the const_cast harmless. The stream reads the
    // string's own memory, so it is closed before the text can go away.
    std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "r");
    if (!f) return false;
    bool ok = table.load_symbols(f, format, bias);
    std::fclose(f);
    return ok;
}

struct AddressCase {
    uint64_t address;
    uint64_t limit;
    const char* name; // nullptr: no symbol+offset
    uint64_t offset;
};

TEST(SymTableTest, FindByAddressGivesTheSymbolAtOrBelowWithinTheLimit) {
    SymTable table;
    // The higher address comes first in the text, so the lookups below work only if the load
    // leaves the table sorted by address.
    ASSERT_TRUE(load_text(table, "b 200\na 100\n", "arm"));
    // The limit is the largest offset still accepted: with 0x10, address 0x110 gives a+0x10 but
    // 0x1ff gives nothing. Limit 0 leaves exact hits only, and an address below the first symbol
    // finds nothing under any limit.
    const AddressCase cases[] = {
        {0x100, ~uint64_t{0}, "a", 0},
        {0x1ff, ~uint64_t{0}, "a", 0xff},
        {0x200, ~uint64_t{0}, "b", 0},
        {0xff, ~uint64_t{0}, nullptr, 0},
        {~uint64_t{0}, ~uint64_t{0}, "b", ~uint64_t{0} - 0x200},
        {0x1ff, 0x10, nullptr, 0},
        {0x105, 0x10, "a", 5},
        {0x110, 0x10, "a", 0x10},
        {0x200, 0, "b", 0},
        {0x201, 0, nullptr, 0},
    };
    for (const AddressCase& c : cases) {
        table.set_display_limit(c.limit);
        const char* name = nullptr;
        uint64_t offset = 0;
        bool found = table.find_by_address(c.address, name, offset);
        SCOPED_TRACE(c.address);
        // A fatal check, as the name and offset mean something only when a symbol was found.
        ASSERT_EQ(found, c.name != nullptr);
        if (found) {
            EXPECT_STREQ(name, c.name);
            EXPECT_EQ(offset, c.offset);
        }
    }
}

TEST(SymTableTest, EmptyTableFindsNothing) {
    SymTable table;
    const char* name = nullptr;
    uint64_t value = 0;
    EXPECT_FALSE(table.find_by_address(0, name, value));
    EXPECT_FALSE(table.find_by_name("a", value));
}

// Names that share their first eight bytes, or end inside them, must still
// sort and match as strcmp says, bytes above 0x7f included.
TEST(SymTableTest, FindByNameIsExactForSharedPrefixes) {
    // Each name's index serves as its address, so the address found tells which entry matched. The
    // 99 set before each lookup is no index, so a result left unset would show.
    SymTable table;
    const char* names[] = {"abcdefgh", "abcdefghX", "abcdefghY", "abc", "abcd", "ab\xe9", ""};
    for (uint64_t i = 0; i < std::size(names); ++i) ASSERT_TRUE(table.add_symbol(i, names[i]));
    for (uint64_t i = 0; i < std::size(names); ++i) {
        uint64_t address = 99;
        ASSERT_TRUE(table.find_by_name(names[i], address)) << names[i];
        EXPECT_EQ(address, i);
    }
    // A name given with a length ends at a NUL inside it.
    ASSERT_TRUE(table.add_symbol(0x77, "nul\0hidden", 10));
    // The length 10 covers "nul", the NUL and "hidden", yet the entry must be found as plain
    // "nul".
    uint64_t address = 0;
    ASSERT_TRUE(table.find_by_name("nul", address));
    EXPECT_EQ(address, 0x77u);
    EXPECT_FALSE(table.find_by_name("abcdefghZ", address));
    EXPECT_FALSE(table.find_by_name("abcdefg", address));
    EXPECT_FALSE(table.find_by_name("abcde", address));
    // The names are all different, so neighbours must be strictly ascending; an equal pair would
    // be an error here.
    for (int32_t i = 1; i < table.count(); ++i)
        EXPECT_LT(std::strcmp(table.by_name(i - 1).name, table.by_name(i).name), 0);
}

// Whatever the mix of duplicates, shared prefixes and loads, a name finds
// the entry that comes first in name order; a name not loaded finds nothing.
TEST(SymTableTest, FindByNameGivesTheFirstOfDuplicatesInNameOrder) {
    // The fixed seed gives the same names in every run. Six stems with 700 numbers make at most
    // 4200 names for 3000 lines a load, so duplicates are plentiful within a load and across the
    // three.
    std::mt19937 random(11);
    const char* stems[] = {"", "a", "abcdefgh", "abcdefghij", "__ksymtab_", "x\xff"};
    SymTable table;
    std::vector<std::string> missing;
    for (int load = 0; load < 3; ++load) {
        std::string text;
        for (int i = 0; i < 3000; ++i) {
            std::string name = stems[random() % std::size(stems)];
            name += std::to_string(random() % 700);
            char line[80];
            std::snprintf(line, sizeof line, "c%06u %s\n", unsigned(random() % 1000000),
                          name.c_str());
            text += line;
            // No stem or number contains "~", so these names are never loaded. The list grows over
            // the loads, and the earlier ones are tried again in the larger table.
            if (i % 300 == 0) missing.push_back(name + "~");
        }
        ASSERT_TRUE(load_text(table, text, "ksyms"));
        for (int32_t i = 0; i < table.count(); ++i) {
            const SymEntry& e = table.by_name(i);
            // Equal names stand side by side in name order, so walking back over them reaches the
            // first. Its address is the one expected for every duplicate.
            int32_t first = i;
            while (first > 0 && std::strcmp(table.by_name(first - 1).name, e.name) == 0) --first;
            uint64_t address = 0;
            ASSERT_TRUE(table.find_by_name(e.name, address)) << e.name;
            ASSERT_EQ(address, table.by_name(first).address) << e.name;
        }
        for (const std::string& name : missing) {
            uint64_t address = 0;
            EXPECT_FALSE(table.find_by_name(name.c_str(), address)) << name;
        }
    }
}

TEST(SymTableTest, ClearGivesTheTableOfStartUp) {
    SymTable table;
    ASSERT_TRUE(load_text(table, "a 100\nb 200\n", "arm"));
    table.set_display_limit(0x10);
    table.clear();
    EXPECT_EQ(table.count(), 0);
    EXPECT_EQ(table.display_limit(), ~uint64_t{0});
    uint64_t address = 0;
    const char* name = nullptr;
    EXPECT_FALSE(table.find_by_name("a", address));
    EXPECT_FALSE(table.find_by_address(0x150, name, address));
    // The table must be usable again after clear(). The last symbol is at 0x13e7, so finding it
    // from 0xFFFFFFFF needs an offset far above 0x10 and would fail if the old limit had survived.
    for (int i = 0; i < 1000; ++i) {
        char text[16];
        std::snprintf(text, sizeof text, "n%d", i);
        ASSERT_TRUE(table.add_symbol(0x1000 + i, text));
    }
    ASSERT_TRUE(table.find_by_name("n999", address));
    EXPECT_EQ(address, 0x1000u + 999);
    ASSERT_TRUE(table.find_by_address(0xFFFFFFFF, name, address));
    EXPECT_STREQ(name, "n999") << "no display limit left over";
}

// A second load adds to the table and does not replace or merge. Every name then occurs an even
// number of times, so the first two places in name order must hold the same name.
TEST(SymTableTest, SameFileTwiceGivesEveryNameTwice) {
    SymTable table;
    std::string path = ZV_SYM_DATA "/ksyms.sym";
    ASSERT_TRUE(table.load_symbols(path.c_str(), "ksyms", 0));
    int32_t once = table.count();
    ASSERT_TRUE(table.load_symbols(path.c_str(), "ksyms", 0));
    ASSERT_EQ(table.count(), 2 * once);
    EXPECT_STREQ(table.by_name(0).name, table.by_name(1).name);
    uint64_t address = 0;
    EXPECT_TRUE(table.find_by_name("_stext", address));
    EXPECT_EQ(address, 0xc0100000u);
}

// An unknown format, a missing file and a failing read give the same message, built from the
// format and the path as they were passed. The symbol added beforehand must be the only one left
// afterwards.
TEST(SymTableTest, LoadFailuresKeepWhatWasThereAndSayWhy) {
    SymTable table;
    ASSERT_TRUE(table.add_symbol(0x10, "kept"));
    std::string good = ZV_SYM_DATA "/arm.sym";
    struct {
        const char* path;
        const char* format;
    } cases[] = {
        {good.c_str(), "nosuch"},
        {"/nonexistent/zv.sym", "arm"},
        {"/nonexistent/zv.sym", "nosuch"},
        {ZV_SYM_DATA, "arm"}, // a directory opens but does not read
    };
    for (const auto& c : cases) {
        // A new message for each case, so that text left from the one before can't satisfy the
        // comparison.
        SharedStr message;
        EXPECT_FALSE(table.load_symbols(c.path, c.format, 0, &message)) << c.path;
        std::string want = std::string("can't process ") + c.format + " symbol file: " + c.path;
        EXPECT_STREQ(message.c_str(), want.c_str());
    }
    EXPECT_EQ(table.count(), 1);
    uint64_t address = 0;
    EXPECT_TRUE(table.find_by_name("kept", address));
    EXPECT_FALSE(is_sym_format("nosuch"));
    EXPECT_TRUE(is_sym_format("ksyms_Rsmp2gig_"));
}

// Lines are read in pieces of 120 characters: a longer line goes on as the
// next line, a line of exactly 120 is one line.
TEST(SymTableTest, LongLinesAreReadInPiecesOf120) {
    std::string first = "c0000001 first";
    // "c0000001 first" is 14 characters and 106 spaces fill it up to 120, so the second symbol
    // starts exactly where the next piece does.
    std::string split = first + std::string(120 - first.size(), ' ') + "c0000002 second\n";
    // Address and space take 9 characters, which leaves 111 of the 200 n's in the first piece. The
    // other 89 are read as a line of their own and must not count as a symbol.
    std::string long_name = "c0000003 " + std::string(200, 'n') + "\n";
    SymTable table;
    ASSERT_TRUE(load_text(table, split + long_name + "c0000004 last", "ksyms"));
    ASSERT_EQ(table.count(), 4);
    EXPECT_STREQ(table.by_address(0).name, "first");
    EXPECT_STREQ(table.by_address(1).name, "second");
    EXPECT_EQ(std::string(table.by_address(2).name), std::string(111, 'n'));
    EXPECT_STREQ(table.by_address(3).name, "last"); // no line break at the end

    // An exact 120-character line inside a section leaves no empty line
    // behind that would end the section.
    std::string head = "  CODE 00001000 ";
    // The head is 16 characters, so 104 e's make the line exactly 120, with the line break just
    // beyond the piece.
    std::string exact = head + std::string(120 - head.size(), 'e') + "\n";
    SymTable publics;
    ASSERT_TRUE(
        load_text(publics, "Publics By Address\n" + exact + "  CODE 2000 next\n", "nw_nw_code"));
    EXPECT_EQ(publics.count(), 2);
    // Nor does the CR of a CR LF break after such a line.
    std::string crlf = exact.substr(0, exact.size() - 1) + "\r\n";
    SymTable dos;
    ASSERT_TRUE(
        load_text(dos, "Publics By Address\r\n" + crlf + "  CODE 2000 next\r\n", "nw_nw_code"));
    EXPECT_EQ(dos.count(), 2);
}

TEST(SymTableTest, AddSymbolCutsOverlongNames) {
    SymTable table;
    std::string name(300, 'q');
    ASSERT_TRUE(table.add_symbol(1, name.c_str()));
    EXPECT_EQ(std::strlen(table.by_name(0).name), sym_name_max);
}

// Random bytes in every format load without harm: whatever is taken is
// sorted both ways, and every name is found again.
TEST(SymTableTest, BinaryGarbageLoadsNothingWrong) {
    // Written out by hand, so a new format has to be added here to be covered.
    const char* formats[] = {
        "arm",    "ksyms", "ksyms_R",    "ksyms_Rsmp_", "ksyms_R2gig_", "ksyms_Rsmp2gig_",
        "aix_nm", "map",   "nw_wc_code", "nw_wc_data",  "nw_nw_code",   "nw_nw_data",
        "l80",    "noi"};
    std::mt19937 random(5);
    // Characters that occur in addresses, separators and headings, so that lines come close to
    // being accepted. The sizeof less 1 drops the closing NUL but keeps the one written inside.
    const char alphabet[] = "0123456789abcdefxX:_ \t\r\n\x1a\xff\x00()<>DEFCODATpublics";
    for (int round = 0; round < 40; ++round) {
        std::string text(4096, '\0');
        for (char& c : text)
            c = round % 2 ? char(random()) : alphabet[random() % (sizeof alphabet - 1)];
        // Random bytes would hardly ever form a heading. Putting heading lines in front lets the
        // formats that wait for a section go on to read the garbage as symbol lines.
        if (round % 4 == 1)
            text = "  Address         Publics by Value\nPublics By Address\n" + text;
        for (const char* format : formats) {
            SymTable table;
            // A load succeeds even when no line is accepted. The bias is random too, so the
            // address order must hold whatever is added.
            ASSERT_TRUE(load_text(table, text, format, random()));
            for (int32_t i = 0; i < table.count(); ++i) {
                const SymEntry& e = table.by_name(i);
                ASSERT_LE(std::strlen(e.name), sym_name_max);
                // Duplicates are likely, so neighbours may be equal in either order, unlike in the
                // test of distinct names.
                if (i > 0) {
                    ASSERT_LE(std::strcmp(table.by_name(i - 1).name, e.name), 0);
                    ASSERT_LE(table.by_address(i - 1).address, table.by_address(i).address);
                }
                uint64_t address = 0;
                ASSERT_TRUE(table.find_by_name(e.name, address));
            }
        }
    }
}

} // namespace
