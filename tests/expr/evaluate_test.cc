// Expression texts, the memory they see at 0x100, and their values or
// their exact messages (each followed by two spaces, as the status line
// shows them).

#include "memory_fixture.h"

#include "defs/model.h"
#include "expr/evaluate.h"
#include "sym/sym_table.h"

#include <string>

namespace {
// Evaluates expression texts over a few bytes of memory and checks the value or, for a failure,
// the exact messages. EvaluateTest walks the tables twice, with the memory installed as runs and
// byte by byte. ContextTest covers what the caller supplies or sees: dot, default attributes, the
// status line, the nesting bound and the parsing of byte strings. The address space is shared
// state, so the table tests empty it before a row installs its own bytes.
constexpr uint64_t mem_base = 0x100;
// Serves as the result -1, since values are unsigned and wrap at 64 bits, and as the full mask of
// the maplets.
constexpr uint64_t ones = ~uint64_t{0};

// A row with empty memory installs nothing, so its text must do without reading or be satisfied
// with a default.
struct ValueCase {
    const char* text;
    const char* memory; // hex bytes at mem_base
    uint64_t value;
};

struct FailCase {
    const char* text;
    const char* memory;
    // The complete output in order. One text can give two messages, as "offsetof node 5" does, and
    // numbers are shown in decimal, so 0x100 appears as 256.
    const char* messages;
};

// Arithmetic, precedence and grouping.
const ValueCase arithmetic_cases[] = {
    {"1 - 2", "", ones},
    {"(1 - 2) > 5", "", 1},
    {"-8 >> 1", "", 0xFFFFFFFFFFFFFFFC},
    {"-8 >>> 1", "", 0x7FFFFFFFFFFFFFFC},
    {"1 << 65", "", 2},
    {"1 >>> 64", "", 1},
    {"7 / 2", "", 3},
    {"-7 / 2", "", 0x7FFFFFFFFFFFFFFC},
    {"17 % 5", "", 2},
    {"2 + 3 * 4", "", 14},
    {"(2 + 3) * 4", "", 20},
    {"10 - 2 - 3", "", 5},
    {"100 / 10 / 5", "", 2},
    {"1 | 2 ^ 3 & 4", "", 3},
    {"1 || 0 ^^ 1", "", 1},
    {"1 ^^ 1 && 0", "", 1},
    {"5 ^^ 0", "", 1},
    {"5 ^^ 7", "", 0},
    {"2 && 3", "", 1},
    {"0 || 0", "", 0},
    {"3 < 2 == 0", "", 1},
    {"1 + 1 << 2", "", 8},
    {"2 <= 2 != 2 >= 3", "", 1},
    {"1 ? 2 : 3 ? 4 : 5", "", 4},
    {"0 ? 2 : 3", "", 3},
    {"1 ? 0 : 3 ? 4 : 5", "", 5},
    {"!0 + !7", "", 1},
    {"~0", "", ones},
    {"- -3", "", 3},
    {"+4", "", 4},
    {"-(1 + 2)", "", 0 - uint64_t{3}},
    {"0x1F + 0o17 + 017 + 0b101 + 0", "", 31 + 15 + 15 + 5},
    {"18446744073709551616", "", 0},
    {"'A'", "", 65},
    {"'AB'", "", 0x4142},
    {"'abcdefghij'", "", 0x636465666768696A},
    {"'\\x01\\x02'", "", 0x102},
    {"(((7)))", "", 7},
    {"1 /* comment */ + 2 // to the end\n", "", 3},
};

// Memory references, searches and the functions that read memory.
const ValueCase memory_cases[] = {
    {"[n8 0x100]", "01 02 03 04", 0x01},
    {"[n16 0x100]", "01 02 03 04", 0x0201},
    {"[n16 be 0x100]", "01 02 03 04", 0x0102},
    {"[n16 be, 0x100]", "01 02 03 04", 0x0102},
    {"[n24 0x100]", "01 02 03", 0x030201},
    {"[n24 be 0x100]", "01 02 03", 0x010203},
    {"[n32 be le 0x100]", "01 02 03 04", 0x04030201},
    {"[n8 signed 0x100]", "ff", ones},
    {"[n8 signed unsigned 0x100]", "ff", 0xFF},
    {"[n8 bits 3:0 0x100]", "ab", 0xB},
    {"[n8 signed bits 3:0 0x100]", "ab", 0xFFFFFFFFFFFFFFFB},
    {"[n8 bits 7:4; 0x100; 9]", "ab", 0xA},
    {"[n16 be 0x2000, 7]", "01 02", 7},
    {"[n16 0x101, 7]", "01 02", 7}, // the second byte is unmapped
    {"[n8 0x100 + [n8 0x100] ]", "01 02", 2},
    {"[n8 0x100000100]", "2a", 0x2A}, // the 32-bit mask
    {"[[ \"ab\" 0x100 0x108 ]]", "00 61 62 00 61 62", 0x101},
    {"[[ @6162 0x103 0x100 ]]", "00 61 62 00 61 62", 0x101},
    {"[[ \"b\" concat @00 0x100 0x108 ]]", "00 61 62 00", 0x102},
    {"[[ \"\" 0x100 0x108 ]]", "", 0x100},
    // From 0x100 to 0x103 tries 0x100 to 0x102 upwards; back down from
    // 0x103 tries 0x103 to 0x101.
    {"[[ \"x\" 0x100 0x103 ]]", "00 78 78 78", 0x101},
    {"[[ \"x\" 0x103 0x100 ]]", "78 78 78 00", 0x102},
    {"[[ \"x\" 0x100 0x103 1 9 ]]", "00 00 00 78", 9},
    {"[[ \"x\", 0x103, 0x100, -1, 9 ]]", "78 00 00 00", 9},
    {"[[ \"ab\", 0x100, 0x108, 4 ]]", "00 61 62 00 61 62", 0x104},
    {"[[ \"ab\" 0x100 0x106 1 0x55 ]]", "00 00 00 00 00 00", 0x55},
    {"[[ \"ab\" 0x100 0x120 1 0x55 ]]", "00 00 00 00 00 00", 0x55},
    {"strlen(0x100)", "61 62 63 00", 3},
    {"strlen(0x103)", "61 62 63 00", 0},
    {"sum(n8, 0x100, 4)", "01 02 03 04", 10},
    {"sum(n8, 0x100, 0)", "", 0},
    {"xor(n16, 0x100, 2, 4)", "01 02 03 04 05 06", 0x0201 ^ 0x0605},
    {"sum(n16 be, 0x100, 2)", "01 02 03 04", 0x0102 + 0x0304},
    {"sum(n8 signed, 0x100, 2)", "ff ff", 0xFFFFFFFFFFFFFFFE},
    {"sum(n8, 0x100, 3, 1, 9)", "01 02", 9},
    {"xor(n8, 0x100, 5, 0)", "07", 7}, // a stride of 0 reads one byte 5 times
    {"0 && [n8 0x100]", "01", 0},
};

// Names: constants, symbols, maplets, defs and their fields; backquoted
// defaults; addr. The fixture below defines them.
const ValueCase name_cases[] = {
    {"N", "", 8},
    {"`N 4`", "", 8},
    {"`M 4`", "", 4},
    {"`M N + 1`", "", 9},
    {"start_sym", "", 0x4000},
    {"addr \"start_sym\"", "", 0x4000},
    {"addr \"missing_sym\"", "", ones},
    {"ON", "", 1},
    {"map colours \"red\"", "", 2},
    {"map colours \" red \"", "", 2},
    {"sizeof node", "", 6},
    {"offsetof node \"count\"", "", 2},
    {"sym_base(0x4010)", "", 0x4000},
    {"sym_offset(0x4010)", "", 0x10},
    {"N concat expr2id(1 + 1)", "", 3},
};

// Both sides of && and || and both arms of ?: are evaluated, so an unreadable address fails even
// where its value would not matter: nothing is mapped at 16. Evaluation ends at the first error,
// which is why the row with 5 % 0 does not also report its bad address. A search up to 0x104
// starts at 0x103 at the latest, and the two bytes of "zz" then end at 0x104, so five mapped bytes
// give "couldn't find" and four with a farther end give "couldn't read".
const FailCase fail_cases[] = {
    {"5 / 0", "", "Error: Divide by 0  "},
    {"5 % 0", "", "Error: Modulo 0  "},
    {"1 2", "", "Error: Expected end of file/input, found 2  "},
    {"", "", "Error: bad number or numeric expression  "},
    {"1 +", "", "Error: bad number or numeric expression  "},
    {"nosuch", "", "Error: nosuch is not valid  "},
    {".", "", "Error: . is not valid here  "},
    {"valof \"x\"", "", "Error: valof used when not appropriate  "},
    {"sizeof nodef", "", "Error: nodef is not a previously defined def  "},
    {"offsetof nodef \"x\"", "", "Error: nodef is not a previously defined def  "},
    {"map nomap \"x\"", "", "Error: nomap is not a previously defined map  "},
    {"map colours \"blue\"", "",
     "Error: \"blue\" does not uniquely identify a maplet in map colours  "},
    {"offsetof node \"nofield\"", "",
     "Error: \"nofield\" does not uniquely identify a field in def node  "},
    {"offsetof node 5", "",
     "Error: Expected string, hexstring, id2str(id) or expr2str(id), found 5  "
     "Error: Expected string constant, found 5  "},
    {"[n7 0x100]", "", "Error: expected n8, n16, ... in memory reference  "},
    {"[buf 0x100]", "", "Error: expected n8, n16, ... in memory reference  "},
    {"[n16 be 0x100]", "01", "Error: unable to fetch from address in [ ] expression  "},
    {"0 && [n8 16]", "", "Error: unable to fetch from address in [ ] expression  "},
    {"1 || [n8 16]", "", "Error: unable to fetch from address in [ ] expression  "},
    {"0 ? 1 : [n8 16]", "", "Error: unable to fetch from address in [ ] expression  "},
    {"[[ \"zz\" 0x100 0x104 ]]", "00 00 00 00 00",
     "Error: couldn't find pattern in [[ ]] expression  "},
    {"[[ \"zz\" 0x100 0x108 ]]", "00 00 00 00",
     "Error: couldn't read memory in [[ ]] expression  "},
    {"[[ @00 concat \"123456789012345678901234567890123456789012345678901234567890"
     "12345678901234567890123456789012345678901\" 0 1 ]]",
     "", "Error: buffer too long  "},
    {"strlen(0x100)", "61 62", "Error: couldn't read memory in strlen expression  "},
    {"sym_base(0x10)", "", "Error: can't convert address to symbol+offset  "},
    {"sym_offset(0x10)", "", "Error: can't convert address to symbol+offset  "},
    {"sum(n8, 0x100, 3)", "01 02", "Error: unable to fetch from memory in sum/xor function  "},
    {"sum(buf, 0x100, 3)", "", "Error: expected n8, n16, ... in memory reference  "},
    {"(1", "", "Error: Expected ), found end of file/input  "},
    {"[n8 0x100", "01", "Error: bad number or numeric expression  "}, // the default
    {"[n8 0x100 1 2", "01", "Error: Expected ], found 2  "},
    // ]] is one symbol, so the inner reference reads it as its default.
    {"[n8 0x100 + [n8 0x100]]", "01", "Error: bad number or numeric expression  "},
    {"[[ \"\" 0x100 0x101 1 2 3", "", "Error: Expected ]], found 3  "},
    {"1 ? 2", "", "Error: Expected :, found end of file/input  "},
    {"`N 4", "", "Error: Expected `, found end of file/input  "},
    {"sum(n8 0x100, 2)", "", "Error: Expected ,, found 256  "},
    {"sum(n8, 0x100 2)", "", "Error: Expected ,, found 2  "},
    {"strlen 0x100", "", "Error: Expected (, found 256  "},
    {"strlen(0x100", "00", "Error: Expected ), found end of file/input  "},
    {"1 + 5 % 0 + [n8 16]", "", "Error: Modulo 0  "},
    {"[n8 bits 9:0 0x100]", "00", "Error: bad ms bit value  "},
};

// The parameter chooses how a row's memory is installed, true for runs and false for single bytes;
// the expected results are the same for both.
class EvaluateTest : public ExprTest, public ::testing::WithParamInterface<bool> {
  protected:
    void SetUp() override {
        ExprTest::SetUp();
        add_var(new Var("N", 8));
        // "N concat expr2id(1 + 1)" joins N and 2 into this name, which is where the 3 in its row
        // comes from.
        add_var(new Var("N2", 3));
        auto* colours = new Map("colours");
        colours->maplets.append(new Maplet("black", 0, ones, 0));
        colours->maplets.append(new Maplet("red", 2, ones, 0));
        add_map(colours);
        // ON is found by its bare name, while red is looked up through its map.
        auto* switches = new Map("switches");
        switches->maplets.append(new Maplet("ON", 1, ones, 0));
        add_map(switches);
        auto* node = new Defn("node");
        auto* count = new Field();
        count->name = "count";
        // The offset that offsetof reports; the size of 6 set below is what sizeof gives.
        count->offset = 2;
        add_field(node, count);
        node->size = 6;
        add_def(node);
        // SetUp runs before each test, but the symbol is to be added once per process, so a static
        // flag remembers it. It keeps the result of add_symbol, so a failed attempt is repeated in
        // the next SetUp. With the symbol at 0x4000, the address 0x4010 splits into that base and
        // the offset 0x10.
        static bool symbols_added = false;
        if (!symbols_added) {
            symbols_added = sym_table().add_symbol(0x4000, "start_sym");
        }
    }

    // The row's memory, by runs or byte by byte as the parameter says.
    void install(const char* memory) {
        if (*memory) add_memory(mem_base, memory, GetParam());
    }
};

TEST_P(EvaluateTest, Values) {
    auto check = [&](const ValueCase& c) {
        // Rows share one base address, so bytes left from the row before could satisfy a read that
        // is meant to hit unmapped memory, as the second byte of "[n16 0x101, 7]" is.
        address_space().sections.clear();
        install(c.memory);
        // No row expects 0xDEAD, so a value that was never written shows up as a mismatch.
        uint64_t v = 0xDEAD;
        EXPECT_TRUE(eval(c.text, v)) << c.text << ": " << messages;
        EXPECT_EQ(v, c.value) << c.text;
    };
    // Division is unsigned: -7 / 2 halves 0xFFFFFFFFFFFFFFF9 to 0x7FFFFFFFFFFFFFFC. Shift counts
    // wrap at 64, so 1 << 65 is 2. >> keeps the sign and >>> does not. ?: groups from the left,
    // unlike in C: "1 ? 0 : 3 ? 4 : 5" is (1 ? 0 : 3) ? 4 : 5, and the 0 selects 5.
    for (const ValueCase& c : arithmetic_cases) check(c);
    // The fourth argument of sum and xor is the stride in bytes: xor(n16, 0x100, 2, 4) reads at
    // 0x100 and 0x104, giving 0x0201 ^ 0x0605. A fifth is the result when memory cannot be read.
    for (const ValueCase& c : memory_cases) check(c);
    // A backquoted default applies when the name is unknown: `N 4` is 8 because N exists, `M 4` is
    // 4.
    for (const ValueCase& c : name_cases) check(c);
}

TEST_P(EvaluateTest, Failures) {
    for (const FailCase& c : fail_cases) {
        address_space().sections.clear();
        install(c.memory);
        uint64_t v = 0xDEAD;
        EXPECT_FALSE(eval(c.text, v)) << c.text;
        // A failure must leave the caller's variable as it was.
        EXPECT_EQ(v, 0xDEADu) << c.text;
        EXPECT_EQ(messages, c.messages) << c.text;
    }
}

// Names the two runs "runs" and "bytes" in the test output, so a failure tells which way of
// installing memory it belongs to.
INSTANTIATE_TEST_SUITE_P(Memory, EvaluateTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "runs" : "bytes"; });

class ContextTest : public ExprTest {};

TEST_F(ContextTest, DotIsTheGivenValue) {
    // Dot is passed by address; without it "." is an error, as the failure table shows.
    uint64_t dot = 0x1234, v;
    ASSERT_TRUE(eval(". + 1", v, &dot));
    EXPECT_EQ(v, 0x1235u);
    add_memory(0x1234, "07");
    ASSERT_TRUE(eval("[n8 .]", v, &dot));
    EXPECT_EQ(v, 7u);
}

TEST_F(ContextTest, DefaultFlagsApplyToMemoryReferences) {
    add_memory(0x100, "01 02");
    default_flags() |= attr_be;
    uint64_t v;
    ASSERT_TRUE(eval("[n16 0x100]", v));
    EXPECT_EQ(v, 0x0102u);
    // An attribute written in the reference wins over the default.
    ASSERT_TRUE(eval("[n16 le 0x100]", v));
    EXPECT_EQ(v, 0x0201u);
    default_flags() |= attr_signed;
    // The byte at 0x101 is 02 with its top bit clear, so the signed default leaves it at 2.
    ASSERT_TRUE(eval("[n8 0x101]", v));
    EXPECT_EQ(v, 2u);
}

TEST_F(ContextTest, MessagesOfASuccessAreDropped) {
    uint64_t v;
    shown_status() = "untouched";
    // The unknown symbol gives all ones and adding 1 wraps to 0. Reporting is on, yet the status
    // keeps its text because the evaluation as a whole succeeds.
    ASSERT_TRUE(evaluate_text("addr \"missing\" + 1", true, v));
    EXPECT_EQ(v, 0u);
    EXPECT_EQ(shown_status(), "untouched");
}

TEST_F(ContextTest, WithoutReportNothingIsShown) {
    uint64_t v;
    shown_status() = "untouched";
    EXPECT_FALSE(evaluate_text("1 +", false, v));
    EXPECT_EQ(shown_status(), "untouched");
    // A null text counts as a failure and does not crash.
    EXPECT_FALSE(evaluate_text(nullptr, false, v));
}

TEST_F(ContextTest, MissingSymbolUsesNosym) {
    // Without this constant an unknown symbol gives all ones, as the name table expects.
    add_var(new Var("nosym", 0x77));
    uint64_t v;
    ASSERT_TRUE(eval("addr \"not_there\"", v));
    EXPECT_EQ(v, 0x77u);
}

// Text split over lines so that no line is longer than the source reader
// takes.
std::string repeated_lines(const char* piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += piece;
        // Breaks after 50 pieces, not 50 characters: with "strlen(" a line has 350 characters.
        if (i % 50 == 49) text += '\n';
    }
    return text;
}

TEST_F(ContextTest, NestingUpToTheLimitEvaluates) {
    // 255 levels are the most that evaluate; the next test shows 256 failing.
    std::string text = repeated_lines("(", 255) + "1" + repeated_lines(")", 255);
    uint64_t v;
    ASSERT_TRUE(eval(text.c_str(), v)) << messages;
    EXPECT_EQ(v, 1u);
}

TEST_F(ContextTest, DeepNestingFailsWithOneMessage) {
    // The pieces reach the recursion by different routes: grouping, unary operators, memory
    // references, a mix of two, and function calls.
    for (const char* piece : {"(", "-", "[n8 ", "!(", "strlen("}) {
        std::string text = repeated_lines(piece, 100000);
        uint64_t v;
        EXPECT_FALSE(eval(text.c_str(), v)) << piece;
        // One message for the whole text, however many levels are open when the bound is hit.
        EXPECT_EQ(messages, "Error: expression nested too deeply  ") << piece;
    }
    std::string text = repeated_lines("(", 256) + "1" + repeated_lines(")", 256);
    uint64_t v;
    EXPECT_FALSE(eval(text.c_str(), v));
    // The bound is released again afterwards.
    ASSERT_TRUE(eval("(((1)))", v));
}

TEST_F(ContextTest, ParseBytesText) {
    uint8_t buffer[8];
    // Goes in as the room in the buffer and comes back as the number of bytes written.
    std::size_t size = sizeof buffer;
    ASSERT_TRUE(parse_bytes_text("\"ab\" concat @0001", true, buffer, size));
    ASSERT_EQ(size, 4u);
    // The expected string is given its length, since it contains a NUL at which the plain
    // constructor would stop.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 4), std::string("ab\0\1", 4));
    // Four bytes do not fit into three; the failure leaves size unchanged.
    size = 3;
    EXPECT_FALSE(parse_bytes_text("\"abcd\"", true, buffer, size));
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(shown_status(), "Error: buffer too long  ");
    // Full room again, so that the next failure comes from the surplus 1 after the string and not
    // from the size.
    size = sizeof buffer;
    EXPECT_FALSE(parse_bytes_text("\"ab\" 1", true, buffer, size));
    EXPECT_EQ(shown_status(), "Error: Expected end of file/input, found 1  ");
}
} // namespace
