/*
 * Runs single reading methods of Parser on short texts and compares the value read and the
 * collected messages. A parser is built on the text, stepped once so that the first symbol is
 * current, and then asked to read; check_texts does this for the methods that return a string.
 * Variables and symbols live in process-wide tables, so the fixture resets them around each test.
 * The nesting test goes through parse_init instead, because it needs a named source with
 * positions.
 */
#include <gtest/gtest.h>

#include "base/process_state.h"
#include "defs_test_util.h"
#include "sym/sym_table.h"

namespace {

class Blocks : public ::testing::Test {
  protected:
    void SetUp() override { reset_process_state(); }
    void TearDown() override { reset_process_state(); }
};

struct TextCase {
    const char* text;
    bool ok;
    const char* result; // the joined text on success
    const char* messages;
};

// Read is a template parameter so that each caller can pass a lambda choosing the parse method;
// the rest of the check stays the same.
template <class Read> void check_texts(const TextCase* cases, std::size_t n, Read read) {
    for (std::size_t i = 0; i < n; ++i) {
        Parser p{std::string_view(cases[i].text)};
        p.advance();
        std::string out;
        bool ok = read(p, out);
        EXPECT_EQ(ok, cases[i].ok) << cases[i].text;
        // The text is compared on success alone, so a failing row makes no claim about what was
        // already appended to out.
        if (ok) {
            EXPECT_EQ(out, cases[i].result) << cases[i].text;
        }
        EXPECT_EQ(p.messages(), cases[i].messages) << cases[i].text;
    }
}

} // namespace

TEST_F(Blocks, Identifiers) {
    // Names are joined from pieces, and expr2id turns a number into digits: 6 * 7 gives 42, hence
    // ab42c. An error names the symbol at which reading stopped.
    const TextCase cases[] = {
        {"abc", true, "abc", ""},
        {"a concat b concat expr2id(6 * 7) concat c", true, "ab42c", ""},
        {"a concat 5", false, "", "Error: Expected identifier, found 5  "},
        {"a concat expr2id 5", false, "", "Error: Expected (, found 5  "},
        {"a concat expr2id(5", false, "", "Error: Expected ), found end of file/input  "},
        {"\"a\"", false, "", "Error: Expected identifier, found \"a\"  "},
    };
    check_texts(cases, std::size(cases),
                [](Parser& p, std::string& out) { return p.parse_id(out); });
}

TEST_F(Blocks, StringsAndTexts) {
    // Hex digits become characters, so @4344 adds CD. A zero byte is refused even in the middle,
    // as in @410042.
    const TextCase strings[] = {
        {"\"ab\" concat @4344 concat id2str(x concat y) concat expr2str(1 + 2)", true, "abCDxy3",
         ""},
        {"@410042", false, "", "Error: hexstring has got a NUL in it  "},
        {"\"a\" concat 5", false, "",
         "Error: Expected string, hexstring, id2str(id) or expr2str(id), found 5  "},
        {"id2str(5)", false, "", "Error: Expected identifier, found 5  "},
    };
    check_texts(strings, std::size(strings),
                [](Parser& p, std::string& out) { return p.parse_string(out); });
    // parse_text still succeeds when it replaces characters: the tab becomes a space, while octal
    // 351 and the bytes 7f and 01 each become a question mark. The tilde, the last printable ASCII
    // character, stays.
    const TextCase texts[] = {
        {"\"a\\tb\"", true, "a b", "Error: unsuitable character(s) in string changed  "},
        {"\"caf\\351\" concat @7f01", true, "caf???",
         "Error: unsuitable character(s) in string changed  "},
        {"\"plain ~\"", true, "plain ~", ""},
    };
    check_texts(texts, std::size(texts),
                [](Parser& p, std::string& out) { return p.parse_text(out); });
}

TEST_F(Blocks, ByteStrings) {
    const TextCase cases[] = {
        {"\"abcd\" concat \"ef\"", false, "", "Error: buffer too long  "},
        {"\"abcde\"", true, "abcde", ""},
        {"\"\"", true, "", ""},
        {"5", false, "", "Error: Expected string or hexstring, found 5  "},
    };
    for (const auto& c : cases) {
        Parser p{std::string_view(c.text)};
        p.advance();
        // Five bytes make the limit exact: abcde fits with no room for a terminator, while abcd
        // joined with ef needs six and fails.
        uint8_t buffer[5];
        std::size_t n = 99;
        bool ok = p.parse_bytes(buffer, sizeof buffer, n);
        EXPECT_EQ(ok, c.ok) << c.text;
        EXPECT_EQ(p.messages(), c.messages) << c.text;
    }
    Parser p{std::string_view("\"ab\" concat @000102")};
    p.advance();
    uint8_t buffer[8];
    std::size_t n = 0;
    ASSERT_TRUE(p.parse_bytes(buffer, sizeof buffer, n));
    // Zero bytes are accepted here, unlike in parse_string, so the comparison needs explicit
    // lengths: two letters and three hex bytes make 5.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), n), std::string("ab\0\1\2", 5));
}

TEST_F(Blocks, BitRanges) {
    struct {
        const char* text;
        bool ok;
        uint16_t ms, ls;
        const char* messages;
    } cases[] = {
        {"bits 5:3", true, 5, 3, ""},
        {"bits 7:0", true, 7, 0, ""},
        {"bits 3:5", false, 0, 0, "Error: bad ms:ls bit range  "},
        {"bits 8:0", false, 0, 0, "Error: bad ms bit value  "},
        {"bits 7:8", false, 0, 0, "Error: bad ls bit value  "},
        {"bits 3", false, 0, 0, "Error: Expected :, found end of file/input  "},
        {"bits 65543:0", true, 7, 0, ""}, // compared as 16-bit numbers
    };
    for (const auto& c : cases) {
        Parser p{std::string_view(c.text)};
        p.advance();
        // A one-byte element has bits 7 to 0, which sets the limit for both numbers. Each is
        // checked against it before their order: 7:8 fails on ls, while 3:5 is in range but
        // reversed. 65543 is 65536 + 7 and so counts as 7.
        BitRange r = whole_bits(1);
        EXPECT_EQ(p.parse_bit_range(r), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(r.ms, c.ms) << c.text;
            EXPECT_EQ(r.ls, c.ls) << c.text;
        }
        EXPECT_EQ(p.messages(), c.messages) << c.text;
    }
}

TEST_F(Blocks, SymbolAddressesWarnAHundredTimes) {
    ASSERT_TRUE(sym_table().add_symbol(0x1234, "known_symbol"));
    Parser p{std::string_view("")};
    EXPECT_EQ(p.symbol_address("known_symbol"), 0x1234u);
    EXPECT_EQ(p.symbol_address("missing"), ~uint64_t{0});
    EXPECT_EQ(p.messages(), "Warning: can't find missing in symbol table  ");
    // A variable called nosym replaces the all-ones address returned for unknown symbols.
    add_var(new Var("nosym", 7));
    for (int i = 0; i < 120; ++i) EXPECT_EQ(p.symbol_address("missing"), 7u);
    std::string one = "Warning: can't find missing in symbol table  ";
    std::string expected;
    // The lookup before the loop counts too: of 121 failing lookups the first 100 warn and the
    // last 21 are silent, though they still return 7.
    for (int i = 0; i < 100; ++i) expected += one;
    EXPECT_EQ(p.messages(), expected);
}

TEST_F(Blocks, DeeplyNestedNamesFailCleanly) {
    std::string text = "set x a";
    for (int i = 0; i < 100000; ++i)
        text += i % 20 == 19 ? " concat expr2id(a\n" : " concat expr2id(a";
    ParseResult r = parse_init(text);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, "t.ini(11:17) Error: names and texts nested too deeply\n");
}
