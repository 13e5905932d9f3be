/*
 * Feeds short texts to the lexer and compares the symbols and messages that come out with written
 * expectations. The first tests are tables run through check(), which sees symbols in a text form
 * such as id:a or int:7. The later ones mostly drive a Lexer by hand, to look at positions,
 * symbols pushed back and nested sources. Several limits recur: 250 characters in a word, number
 * or literal, 500 in a line and 20 levels of inclusion. An overlong symbol is reported and reading
 * goes on behind it, but an overlong line ends the reading.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "defs_test_util.h"

namespace {

// The symbols are expected in their text form, separated by single spaces. Leaving messages out
// means that none may appear.
struct ScanCase {
    std::string text;
    std::string symbols;
    std::string messages = "";
};

// The source has no name here, so messages come without a position and end in two spaces instead
// of a line end.
void check(const ScanCase& c) {
    std::string messages;
    EXPECT_EQ(scan_all(c.text, &messages), c.symbols) << "text: " << c.text;
    EXPECT_EQ(messages, c.messages) << "text: " << c.text;
}

} // namespace

// Reserved words match in their exact case only, so N8 is an identifier, and so is a longer word
// that starts with a reserved one, such as n8x.
TEST(Lexer, WordsAndReservedWords) {
    const ScanCase cases[] = {
        {"n8 N8 n8x _a1", "n8 id:N8 id:n8x id:_a1"},
        {"include tryinclude def struct union sym_base sym_offset xor endm",
         "include tryinclude def struct union sym_base sym_offset xor endm"},
        {"time strlen concat id2str expr2str expr2id defm sum bits width tag",
         "time strlen concat id2str expr2str expr2id defm sum bits width tag"},
        {std::string(250, 'a'), "id:" + std::string(250, 'a')},
        // The 251st character is dropped, the rest read as new symbols.
        {std::string(251, 'a') + "bc", "bad lexical element id:bc",
         "Identifier/reserved-word is too long  "},
    };
    for (const auto& c : cases) check(c);
}

// A constant ends at the first character that is no digit of its base, and the rest starts a new
// symbol without a message. The leading 0 of 09 selects octal, which has no 9, so it reads as 0
// and 9; 0b102 reads as 0b10, which is 2, and then 2.
TEST(Lexer, IntegerConstants) {
    const ScanCase cases[] = {
        {"0x1F 0o17 017 0b101 0 0x", "int:31 int:15 int:15 int:5 int:0 int:0"},
        {"0z 09 12ab 0X1f 0B11 0O7", "int:0 id:z int:0 int:9 int:12 id:ab int:31 int:3 int:7"},
        {"18446744073709551616", "int:0"}, // wraps silently
        {"18446744073709551615", "int:18446744073709551615"},
        {"0b102", "int:2 int:2"},
        {std::string(250, '1') + " 7", "int:" + text_form(Sym::integer([] {
                                           uint64_t v = 0;
                                           // All 250 digits count. The value is built modulo 2^64,
                                           // as unsigned arithmetic does it, which is what the
                                           // lexer is expected to do as well.
                                           for (int i = 0; i < 250; ++i) v = v * 10 + 1;
                                           return v;
                                       }())) +
                                           " int:7"},
        {"1" + std::string(250, '0'), "int:" + text_form(Sym::integer([] {
                                          uint64_t v = 1;
                                          // The text has 251 digits and the last is dropped, so
                                          // the 1 is multiplied 249 times rather than 250. Since
                                          // 10^64 is already a multiple of 2^64, the result is 0.
                                          for (int i = 0; i < 249; ++i) v = v * 10;
                                          return v;
                                      }())),
         "Lexical element truncated  "},
    };
    for (const auto& c : cases) check(c);
}

// The longest symbol wins at each point, without regard to what follows. There is no >>>= or <<=,
// so these split into the shift and an =, and &&& gives && and then &. An unknown character is one
// bad symbol, and reading goes on right after it.
TEST(Lexer, Punctuation) {
    const ScanCase cases[] = {
        {">>>= <<= [[x -> a-b", ">>> = << = [[ id:x -> id:a - id:b"},
        {"{}.,+-*/%~!&|^&&||^^:;()<><<>>>>>>=<====!=?`[]]]",
         "{ } . , + - * / % ~ ! & | ^ && || ^^ : ; ( ) < > << >>> >>> = <= == = != ? ` [ ]] ]"},
        {">> >= <= >>>", ">> >= <= >>>"},
        {"&&& ]]] [[[", "&& & ]] ] [[ ["},
        {"#", "bad lexical element", "Invalid symbol  "},
        {"a $b", "id:a bad lexical element id:b", "Invalid symbol  "},
        {"\x80", "bad lexical element", "Invalid symbol  "},
        {"-", "-"},
        {">>", ">>"},
    };
    for (const auto& c : cases) check(c);
}

// A comment separates symbols as a space does. One that is never closed runs to the end of the
// input and is not reported.
TEST(Lexer, Comments) {
    const ScanCase cases[] = {
        {"a /* b */ c // d\ne", "id:a id:c id:e"},
        {"a /*/ b */ c", "id:a id:c"}, // the opening * does not close
        {"a /* b **/ c", "id:a id:c"},
        {"a /* unclosed", "id:a"},
        {"a // to the end", "id:a"},
        {"a /* x /* y */ b */", "id:a id:b * /"}, // comments do not nest
    };
    for (const auto& c : cases) check(c);
}

// A bad literal ends at the character that broke it, and that character is used up: in "\xg a" the
// g is gone and the next symbol is id:a. An unknown escape such as \q stands for the character
// itself. The text with a NUL byte is built with an explicit length, because the string
// constructor would otherwise stop at the NUL.
TEST(Lexer, StringAndCharacterLiterals) {
    const ScanCase cases[] = {
        {"\"abc\" 'AB' \"\"", "\"abc\" 'AB' \"\""},
        {"\"\\101\\x41\\n\\t\" ", "\"AA\n\t\""},
        {"\"\\\\\\\"\\'\\q\"", "\"\\\"'q\""},
        {"\"\\b\\f\\r\"", "\"\b\f\r\""},
        {"\"a\nb\"", "\"a\nb\""},      // a literal may run across lines
        {"\"a\\\n   \tb\"", "\"ab\""}, // line continuation drops the indent
        {"'\xff'", "'\xff'"},          // a byte 0xFF is an ordinary character
        {"\"" + std::string(250, 'x') + "\"", "\"" + std::string(250, 'x') + "\""},
        {"\"" + std::string(251, 'x') + "y", "bad lexical element id:y",
         "Character/string literal is too long  "},
        {"\"abc", "bad lexical element", "EOF in character/string literal  "},
        // Every line ends in a line end, so a final backslash continues it.
        {"\"ab\\", "bad lexical element", "EOF in character/string literal  "},
        {"\"\\x4\" a", "bad lexical element id:a", "Only got 1 of 2 required hex digits  "},
        {"\"\\xg a", "bad lexical element id:a", "Only got 0 of 2 required hex digits  "},
        {"\"\\x00 a", "bad lexical element id:a", "\\x00 not allowed  "},
        {"\"\\1\" a", "bad lexical element id:a", "Only got 1 of 3 required octal digits  "},
        {"\"\\12\" a", "bad lexical element id:a", "Only got 2 of 3 required octal digits  "},
        {"\"\\000 a", "bad lexical element id:a", "\\000 not allowed  "},
        {"\"\\377\"", "\"\xff\""},
        // At the longest text: a line continuation adds nothing, an escaped
        // character is one too many, and a bad escape reports itself.
        {"\"" + std::string(250, 'x') + "\\\n  \"", "\"" + std::string(250, 'x') + "\""},
        {"\"" + std::string(250, 'x') + "\\t a", "bad lexical element id:a",
         "Character/string literal is too long  "},
        {"\"" + std::string(250, 'x') + "\\x4g a", "bad lexical element id:a",
         "Only got 1 of 2 required hex digits  "},
        // A NUL byte of the source is refused like the escape.
        {std::string("\"a\0b", 4), "bad lexical element id:b", "\\000 not allowed  "},
    };
    for (const auto& c : cases) check(c);
}

// A lone @ is an empty hex string, and digits come back in lower case. Two digits make a byte, so
// an odd number is an error, while more than 250 are cut to 250 with a message.
TEST(Lexer, HexStrings) {
    const ScanCase cases[] = {
        {"@0a0B @ @ff", "@0a0b @ @ff"},
        {"@abc", "bad lexical element", "Hex string has an odd number of digits  "},
        {"@" + std::string(250, 'f'), "@" + std::string(250, 'f')},
        {"@" + std::string(252, 'f'), "@" + std::string(250, 'f'), "Lexical element truncated  "},
        {"@12g", "@12 id:g"},
    };
    for (const auto& c : cases) check(c);
}

TEST(Lexer, NamedSourcePositions) {
    std::istringstream in("a\nb\n  cd   #\n");
    std::ostringstream out;
    Diagnostics diagnostics(&out);
    Lexer lexer(in, diagnostics, "t.ini");
    Sym s;
    for (int i = 0; i < 4; ++i) lexer.next_symbol(s);
    EXPECT_EQ(s.kind, k_bad);
    EXPECT_EQ(out.str(), "t.ini(3:8) Invalid symbol\n");
    // The lexer puts the position of the symbol last read in front of the text, so a later report
    // about the same symbol shows the same place.
    lexer.report("Error: ", "x");
    EXPECT_EQ(out.str(), "t.ini(3:8) Invalid symbol\nt.ini(3:8) Error: x\n");
}

// The columns of messages from within and after long symbols, and the
// symbols around them, across lines.
TEST(Lexer, PositionsAfterLongSymbols) {
    std::istringstream in("ab  >>>x\n  " + std::string(251, 'a') + "\n1" + std::string(250, '0') +
                          " #\n\t-> #\n \"" + std::string(251, 'c') + "\"");
    std::ostringstream out;
    Diagnostics diagnostics(&out);
    Lexer lexer(in, diagnostics, "t.ini");
    std::string symbols;
    Sym s;
    for (lexer.next_symbol(s); s.kind != k_eof; lexer.next_symbol(s)) symbols += describe(s) + " ";
    EXPECT_EQ(symbols, "id:ab >>> id:x bad lexical element int:" + text_form(Sym::integer([] {
                           uint64_t v = 1;
                           for (int i = 0; i < 249; ++i) v = v * 10;
                           return v;
                       }())) +
                           " bad lexical element -> bad lexical element bad lexical element "
                           "bad lexical element ");
    EXPECT_EQ(out.str(), "t.ini(2:253) Identifier/reserved-word is too long\n"
                         "t.ini(3:251) Lexical element truncated\n"
                         "t.ini(3:253) Invalid symbol\n"
                         "t.ini(4:5) Invalid symbol\n"
                         "t.ini(5:253) Character/string literal is too long\n"
                         "t.ini(5:255) EOF in character/string literal\n");
}

TEST(Lexer, LongLinesEndTheSource) {
    std::string line500(500, 'a'), line501(501, 'b');
    // A line of 500 is still read whole. Its word fills 250 characters, the next one is dropped
    // with the error, and the remaining 249 form a new identifier.
    EXPECT_EQ(scan_all("x\n" + line500 + "\ny"),
              "id:x bad lexical element id:" + std::string(249, 'a') + " id:y");
    // A line of 501 characters ends the reading at that line, with an error
    // that makes the parse fail rather than leave the rest out unnoticed.
    std::istringstream in("x\n" + line501 + "\ny\n");
    std::ostringstream out;
    Diagnostics diagnostics(&out);
    Lexer lexer(in, diagnostics, "t.ini");
    Sym s;
    lexer.next_symbol(s);
    EXPECT_EQ(describe(s), "id:x");
    lexer.next_symbol(s);
    // The overlong line delivers nothing, not even its beginning. The caller sees an ordinary end
    // of input, so source_cut() is what tells the two apart.
    EXPECT_EQ(s.kind, k_eof);
    EXPECT_EQ(out.str(), "t.ini(2) Error: line longer than 500 characters\n");
    EXPECT_TRUE(diagnostics.source_cut());
    EXPECT_EQ(scan_all("x\n" + line501 + "\ny"), "id:x");

    // The limit holds for the raw line, comments included: three characters and 497 dashes make
    // 500, and one dash more stops the parse before b is set.
    EXPECT_TRUE(parse_init("set a 1\n// " + std::string(497, '-') + "\n").ok);
    ParseResult cut = parse_init("set a 1\n// " + std::string(498, '-') + "\nset b 2\n");
    EXPECT_FALSE(cut.ok);
    EXPECT_EQ(cut.messages, "t.ini(2) Error: line longer than 500 characters\n");
}

// The 7 was pushed back last and so comes first, then a, and only then is the text itself read.
TEST(Lexer, PushBackIsLastInFirstOut) {
    Diagnostics diagnostics;
    Lexer lexer(std::string_view("c"), diagnostics);
    lexer.unread_symbol(Sym(k_ident, "a"));
    lexer.unread_symbol(Sym::integer(7));
    Sym s;
    lexer.next_symbol(s);
    EXPECT_EQ(describe(s), "int:7");
    lexer.next_symbol(s);
    EXPECT_EQ(describe(s), "id:a");
    lexer.next_symbol(s);
    EXPECT_EQ(describe(s), "id:c");
}

TEST(Lexer, IncludedSourceEndsWithEndOfInput) {
    std::ostringstream out;
    Diagnostics diagnostics(&out);
    std::istringstream outer("a b\n"), inner("x\n#\n");
    Lexer lexer(outer, diagnostics, "outer.ini");
    Sym s;
    lexer.next_symbol(s);
    // The outer line is only half read at this point. Its b must be kept until the inner source is
    // finished.
    ASSERT_TRUE(lexer.open_include(inner, "inner.ini"));
    EXPECT_EQ(lexer.include_depth(), 1);
    std::string seen;
    for (int i = 0; i < 4; ++i) {
        lexer.next_symbol(s);
        seen += describe(s) + ";";
    }
    // The end of the inner source is handed out once as a symbol of its own, so a caller can
    // notice the change of file; the next call goes on with the outer text.
    EXPECT_EQ(seen, "id:x;bad lexical element;end of file/input;id:b;");
    EXPECT_EQ(lexer.include_depth(), 0);
    EXPECT_EQ(out.str(), "inner.ini(2:1) Invalid symbol\n");
}

TEST(Lexer, IncludeDepthIsBounded) {
    std::ostringstream out;
    Diagnostics diagnostics(&out);
    std::istringstream base("");
    Lexer lexer(base, diagnostics, "f0");
    std::istringstream streams[21];
    for (int i = 0; i < 20; ++i)
        ASSERT_TRUE(lexer.open_include(streams[i], std::string("f").append(std::to_string(i + 1))));
    // f1 to f20 fill the twenty levels, the base source not counted. The refusal is reported
    // against f20, the innermost source, at 0:0 because nothing has been read from it.
    EXPECT_FALSE(lexer.open_include(streams[20], "f21"));
    EXPECT_EQ(out.str(), "f20(0:0) Too many levels of source file inclusion\n");
    // Dropping back to depth 0 leaves only the base source, without reading the included ones to
    // their ends.
    lexer.abandon_includes(0);
    EXPECT_EQ(lexer.include_depth(), 0);
}
