/*
 * Parses top-level statements and checks either the exact messages or the variables, maps, macros
 * and default flags they leave behind. Failing texts go through check_all, which compares the
 * outcome and the full message text of each row. Successful ones are followed by lookups such as
 * find_var and find_map. Each parse_init call starts with fresh definitions, so rows can reuse the
 * names x, m and d without clashing.
 */
#include <gtest/gtest.h>

#include "base/process_state.h"
#include "defs_test_util.h"

namespace {

// The messages are compared whole, so a row that reports two problems has to list both lines in
// order.
struct StatementCase {
    const char* text;
    bool ok;
    const char* messages;
};

void check_all(const StatementCase* cases, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
        ParseResult r = parse_init(cases[i].text);
        EXPECT_EQ(r.ok, cases[i].ok) << cases[i].text;
        EXPECT_EQ(r.messages, cases[i].messages) << cases[i].text;
    }
}

class Statements : public ::testing::Test {
  protected:
    void SetUp() override { reset_process_state(); }
    void TearDown() override { reset_process_state(); }
};

} // namespace

TEST_F(Statements, Diagnostics) {
    // Setting a name twice fails, but unset frees it for another set, and unsetting an unknown
    // name is accepted silently. An alignment need not be a power of two: 3 passes and 0 is
    // refused. At the end of the input the column is one past the last character, so "set x" fails
    // in column 6. A bad escape gives two messages, first the scanner's and then the parser's for
    // the unusable symbol.
    const StatementCase cases[] = {
        {"", true, ""},
        {"set x 1\nunset x\nset x 2\nunset never", true, ""},
        {"set x 1\nset x 2", false, "t.ini(2:7) Error: x multiply defined\n"},
        {"align n32 3", true, ""},
        {"align n32 0", false, "t.ini(1:12) Error: strange alignment\n"},
        {"align n7 1", false, "t.ini(1:8) Error: Expected n8, n16, ..., def, { or }, found n7\n"},
        {"x", false,
         "t.ini(1:1) Error: Expected map, def, include, set, unset, align, attribute or defm, "
         "found x\n"},
        {"ptr", false,
         "t.ini(1:3) Error: Expected map, def, include, set, unset, align, attribute or defm, "
         "found ptr\n"},
        {"set 5 1", false, "t.ini(1:5) Error: Expected identifier, found 5\n"},
        {"set x", false, "t.ini(1:6) Error: bad number or numeric expression\n"},
        {"map m add { }", false, "t.ini(1:9) Error: m undefined\n"},
        {"map m { }\nmap m { }", false, "t.ini(2:7) Error: m multiply defined\n"},
        {"map m { \"a\" \"b\" }", false, "t.ini(1:15) Error: bad number or numeric expression\n"},
        {"map m { \"a\" 1 ", false,
         "t.ini(1:15) Error: Expected string, hexstring, id2str(id) or expr2str(id), found end "
         "of file/input\n"},
        {"def d { n8 \"a\" }\ndef d { n8 \"b\" }", false, "t.ini(2:7) Error: d multiply defined\n"},
        // A macro's name expands wherever it is read, so it can be defined
        // again only inside its own expansion.
        {"defm m 1 endm defm m endm", false, "t.ini(1:25) Error: Expected identifier, found 1\n"},
        {"defm m defm m endm endm m", false, "t.ini(1:26) Error: m multiply defined\n"},
        {"defm m 1 2", false, "t.ini(1:11) Error: Expected endm, found end of file/input\n"},
        {"defm m() endm", false, "t.ini(1:8) Error: Expected identifier, found )\n"},
        {"def d @41", false, "t.ini(1:9) Error: expected {, struct or union\n"},
        {"\"\\x4\"", false,
         "t.ini(1:5) Only got 1 of 2 required hex digits\n"
         "t.ini(1:5) Error: Expected map, def, include, set, unset, align, "
         "attribute or defm, found bad lexical element\n"},
    };
    check_all(cases, std::size(cases));
}

TEST_F(Statements, UnnamedSourcesJoinMessagesWithTwoSpaces) {
    // A null source name removes the position prefix, and each message then ends in two spaces
    // instead of a newline.
    ParseResult r = parse_init("set x 1 set x 2", nullptr);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, "Error: x multiply defined  ");
}

TEST_F(Statements, ConstantsAndAlignments) {
    ASSERT_TRUE(parse_init("set a 2\nset b a * 3\nunset a").ok);
    EXPECT_EQ(find_var("a"), nullptr);
    ASSERT_NE(find_var("b"), nullptr);
    // The expression is evaluated when b is set, 2 * 3 = 6, so removing a afterwards doesn't
    // change it.
    EXPECT_EQ(find_var("b")->value, 6u);
}

TEST_F(Statements, MapletsNumberThemselvesWithDot) {
    ASSERT_TRUE(parse_init("map m { \"x\" 5 \"y\" . \"z\" suppress 6 : 6 }\n"
                           "map m add { \"w\" . }")
                    .ok);
    Map* m = find_map("m");
    ASSERT_NE(m, nullptr);
    // Three maplets come from the first statement and one from the addition; the count is asserted
    // first because the lines below dereference each entry.
    ASSERT_EQ(m->maplets.count(), 4);
    EXPECT_EQ(m->maplets.nth(0)->value, 5u);
    // Without a mask after a colon, all 64 bits are compared.
    EXPECT_EQ(m->maplets.nth(0)->mask, ~uint64_t{0});
    // In a map the dot is the previous value plus one: 5 is followed by 6.
    EXPECT_EQ(m->maplets.nth(1)->value, 6u);
    EXPECT_EQ(m->maplets.nth(2)->mask, 6u);
    EXPECT_EQ(m->maplets.nth(2)->suppressed, 1);
    EXPECT_EQ(m->maplets.nth(3)->value, 0u); // add does not continue the numbering
    EXPECT_STREQ(m->maplets.nth(3)->name.c_str(), "w");
}

TEST_F(Statements, FailingMapKeepsItsEarlierMaplets) {
    EXPECT_FALSE(parse_init("map m { \"a\" 1 \"b\" }").ok);
    // The map is entered before its body is read, unlike a def, which is added only after it
    // parsed completely.
    ASSERT_NE(find_map("m"), nullptr);
    // The second maplet has a name but no number, so it isn't counted.
    EXPECT_EQ(find_map("m")->maplets.count(), 1);
}

TEST_F(Statements, AttributeStatementsChangeTheDefaults) {
    ASSERT_TRUE(parse_init("dec signed be rel mul null seg code lj glue zterm").ok);
    // As defaults lj and glue can both be set; the conflict between them is settled when a field
    // is made.
    EXPECT_EQ(default_flags(), attr_dec | attr_signed | attr_be | attr_rel | attr_mul | attr_null |
                                   attr_seg | attr_code | attr_lj | attr_glue | attr_zterm);
    ASSERT_TRUE(parse_init("sym unsigned le abs nomul nonull noseg nocode nolj noglue nozterm").ok);
    // Each word in this list clears its counterpart, and sym replaces dec, so a single flag
    // remains.
    EXPECT_EQ(default_flags(), attr_sym);
    // Display modes exclude each other and the last one wins, as "dec hex" shows.
    const std::pair<const char*, uint32_t> modes[] = {
        {"asc", attr_asc}, {"ebc", attr_ebc},   {"bin", attr_bin},    {"oct", attr_oct},
        {"hex", attr_hex}, {"time", attr_time}, {"dec hex", attr_hex}};
    for (auto [text, mode] : modes) {
        ASSERT_TRUE(parse_init(text).ok);
        EXPECT_EQ(default_flags(), mode) << text;
    }
}

TEST_F(Statements, MacroDefinitions) {
    ASSERT_TRUE(parse_init("defm add2(a, b) a + b endm\ndefm outer defm inner endm endm").ok);
    Macro* m = find_macro("add2");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->params.count(), 2);
    // The body is stored as symbols, not text: a, + and b make three, and the closing endm isn't
    // stored.
    EXPECT_EQ(m->body.count(), 3);
    EXPECT_EQ(m->expanding, 0u);
    ASSERT_NE(find_macro("outer"), nullptr);
    // The inner endm closes the inner defm, so the outer body goes on to the second one and keeps
    // the first as a symbol.
    EXPECT_EQ(find_macro("outer")->body.count(), 3); // defm inner endm
    // A body that runs to the end fails but stays defined.
    EXPECT_FALSE(parse_init("defm m 1 2").ok);
}
