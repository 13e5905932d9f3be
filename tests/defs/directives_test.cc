/*
 * Checks which symbols remain after $ lines have been acted on, and which messages those lines
 * cause. Most cases go through scan_all(), which defines the predefined names before scanning, so
 * UNIX and LINUX count as defined there. The other tests use a lexer with a file name, or the
 * table of names alone.
 */
#include <gtest/gtest.h>

#include "defs_test_util.h"

namespace {

struct DirectiveCase {
    const char* text;
    const char* symbols;
    const char* messages;
};

} // namespace

TEST(Directives, ConditionalsAndDefinitions) {
    // $ifdef needs all its names defined and $ifndef needs all of them undefined, so $ifndef
    // without names is true. Each message is followed by two spaces; the $error text ends in a
    // space of its own, which makes three.
    const DirectiveCase cases[] = {
        {"$ifdef UNIX LINUX\na\n$else\nb\n$endif\nc", "id:a id:c", ""},
        {"$ifdef UNIX NOPE\na\n$else\nb\n$endif\n", "id:b", ""},
        {"$ifndef\na\n$else\nb\n$endif", "id:a", ""},
        {"$ifndef NOPE X\na\n$endif", "id:a", ""},
        {"$ifdef ZV64\n$ifdef LE\nle\n$endif\n$ifdef BE\nbe\n$endif\n$endif", "le", ""},
        {"  $  define A B\n$ifdef A B\nx\n$endif", "id:x", ""},
        {"$define A\n$undef A\n$ifdef A\nx\n$endif\ny", "id:y", ""},
        {"$undef UNIX\n$ifdef UNIX\nx\n$endif\ny", "id:y", ""},
        // Inside a skipped region only the pairing and unknown words count.
        {"$ifdef NOPE\n$define A\n$error hidden\n$ifdef UNIX\nx\n$endif\n$bogus\n$endif\n"
         "$ifdef A\ny\n$endif\nz",
         "id:z", "unrecognised $ directive $bogus  "},
        {"$else\n$endif\na", "id:a", "$else unexpected  $endif unexpected  "},
        {"$ifdef UNIX\n$else\n$else\nx\n$endif", "", "$else already encountered  "},
        {"$error  some text here \na", "id:a", "some text here   "},
        {"$\na", "id:a", ""},
        {"$ifdef NOPE\na", "", ""}, // an open conditional at the end stays open
        // A line inside a comment that begins with $ is still a directive.
        {"a /* x\n$define Q\n*/\n$ifdef Q\nb\n$endif", "id:a id:b", ""},
    };
    for (const auto& c : cases) {
        std::string messages;
        EXPECT_EQ(scan_all(c.text, &messages), c.symbols) << c.text;
        EXPECT_EQ(messages, c.messages) << c.text;
    }
}

TEST(Directives, NamedMessagesHaveNoColumn) {
    std::istringstream in("a\n$foo bar\n$error stop here\n");
    std::ostringstream out;
    Diagnostics diagnostics(&out);
    Lexer lexer(in, diagnostics, "t.ini");
    Sym s;
    lexer.next_symbol(s);
    // After a, this call reads to the end of the text and acts on both directives on the way, so
    // two calls give two messages.
    lexer.next_symbol(s);
    EXPECT_EQ(out.str(), "t.ini(2) unrecognised $ directive $foo\nt.ini(3) stop here\n");
}

TEST(Directives, DefiningTwiceKeepsOneEntry) {
    DirectiveState d;
    d.define_predefined();
    d.define_symbol("LINUX");
    d.define_symbol("X");
    d.define_symbol("X");
    // One removal is enough however often the name was defined.
    d.undefine("X");
    EXPECT_FALSE(d.is_defined("X"));
    EXPECT_TRUE(d.is_defined("LINUX"));
    d.undefine("LINUX");
    EXPECT_FALSE(d.is_defined("LINUX"));
    EXPECT_FALSE(d.is_defined("linux"));
    std::string long_name(200, 'n');
    d.define_symbol(long_name);
    EXPECT_TRUE(d.is_defined(long_name));
    // Names count in full, so the first 103 characters of a defined name of 200 are another name.
    EXPECT_FALSE(d.is_defined(long_name.substr(0, 103)));
}
