/*
 * Checks the small value types beneath the parser: the names of symbol kinds, the printed form and
 * copying of Sym, and the bit operations of TokenSet. The tests are independent and share no
 * state, so no fixture is needed. Kinds are plain numbers from 1 upwards, and both the name lookup
 * and the sets have to cope with numbers outside their range.
 */
#include <gtest/gtest.h>

#include "defs/sym.h"

TEST(Sym, KindNamesFollowTheTable) {
    EXPECT_EQ(kind_name(1), "end of file/input");
    EXPECT_EQ(kind_name(5), "identifier");
    EXPECT_EQ(kind_name(9), "hex string");
    EXPECT_EQ(kind_name(10), "bad macro expansion");
    EXPECT_EQ(kind_name(3), "comment");
    EXPECT_EQ(kind_name(4), "comment to end of line");
    EXPECT_EQ(kind_name(17), "n8");
    EXPECT_EQ(kind_name(84), "|");
    EXPECT_EQ(kind_name(87), "||");
    EXPECT_EQ(kind_name(104), "`");
    EXPECT_EQ(kind_name(121), "->");
    // Kinds run from 1 to 121; a number on either side gets a question mark instead of reading
    // outside the table.
    EXPECT_EQ(kind_name(0), "?");
    EXPECT_EQ(kind_name(122), "?");
    EXPECT_EQ(kind_name(4000000000u), "?");
}

TEST(Sym, TextForm) {
    uint8_t bytes[] = {0x0a, 0xff, 0x00};
    // Quotes inside a string are printed without escaping, so the text form is meant for messages
    // and can't be read back reliably.
    struct {
        Sym sym;
        const char* text;
    } cases[] = {
        {Sym(k_ident, "len"), "len"},
        {Sym::integer(~uint64_t{0}), "18446744073709551615"},
        {Sym(k_string, "a\"b"), "\"a\"b\""},
        {Sym(k_char, "ab"), "'ab'"},
        {Sym::hex_string(bytes, 3), "@0aff00"},
        {Sym::hex_string(bytes, 0), "@"},
        {Sym(k_macro_end, "m"), "enable macro m"},
        {Sym(k_rsearch), "]]"},
        {Sym(k_none), "?"},
        {Sym(), "end of file/input"},
    };
    for (const auto& c : cases) EXPECT_EQ(text_form(c.sym), c.text);
}

TEST(Sym, CopyTakesOnlyThePayloadOfTheKind) {
    Sym a = Sym::integer(42);
    Sym b(k_string, "old");
    // Assignment has to change the kind along with the payload, here from string to integer.
    b = a;
    EXPECT_EQ(b.kind, k_integer);
    EXPECT_EQ(b.value, 42u);
    uint8_t bytes[] = {1, 0, 2};
    Sym h = Sym::hex_string(bytes, 3);
    Sym* c = static_cast<Sym*>(h.clone());
    // The length is given because the middle byte is zero and would end a C string early.
    EXPECT_EQ(c->bytes(), std::string_view("\x01\x00\x02", 3));
    // A clone isn't linked to a list, and the test owns it.
    EXPECT_EQ(c->next, nullptr);
    delete c;
    Sym long_name(k_ident, std::string(300, 'x'));
    EXPECT_EQ(long_name.name().size(), sym_text_max);
}

TEST(TokenSet, Operations) {
    // Kind 127 falls on the last bit of byte 15; 128 lies beyond it and must read as absent.
    TokenSet a{k_eof, k_lparen, 127};
    TokenSet b{k_lparen, k_comma};
    EXPECT_TRUE(a.contains(k_eof));
    EXPECT_FALSE(a.contains(k_comma));
    EXPECT_TRUE(a.contains(127));
    EXPECT_FALSE(a.contains(128));
    EXPECT_EQ(a.bits[0], 0x40); // kind 1 is bit 0x80 >> 1 of byte 0
    EXPECT_TRUE((a & b).contains(k_lparen));
    EXPECT_FALSE((a & b).contains(k_eof));
    EXPECT_TRUE((a | b).contains(k_comma));
    EXPECT_FALSE((a - b).contains(k_lparen));
    EXPECT_TRUE((a - b).contains(k_eof));
    a.remove(k_eof);
    a.remove(k_lparen);
    a.remove(127);
    EXPECT_TRUE(a.empty());
    b.clear();
    EXPECT_TRUE(b.empty());
}
