#include <gtest/gtest.h>

#include "defs_test_util.h"

namespace {

class Macros : public ::testing::Test {
  protected:
    void TearDown() override { reset_def_tables(); }
};

// The symbols the parser reads from `text` with the macros defined so far.
std::string expand(const char* text, std::string* messages = nullptr) {
    Parser p{std::string_view(text)};
    std::string out;
    for (p.advance(); !p.at(k_eof); p.advance()) {
        if (!out.empty()) out += ' ';
        out += describe(p.sym());
        if (p.at(k_bad_macro)) break;
    }
    if (messages) *messages = p.messages();
    return out;
}

} // namespace

TEST_F(Macros, Expansion) {
    ASSERT_TRUE(parse_init("defm add2(a, b) a + b endm\n"
                           "defm one 1 endm\n"
                           "defm self self x endm\n"
                           "defm empty endm\n"
                           "defm twice(a) a a endm\n"
                           "defm outer(a) [ a ] one endm\n"
                           "defm dup(a, a) a endm\n")
                    .ok);
    struct {
        const char* text;
        const char* symbols;
        const char* messages;
    } cases[] = {
        {"add2(1, 2)", "int:1 + int:2", ""},
        {"add2(f(1, 2), [3, 4])", "id:f ( int:1 , int:2 ) + [ int:3 , int:4 ]", ""},
        {"add2([[ 1, 2 ]], )", "[[ int:1 , int:2 ]] +", ""},
        {"self self", "id:self id:x id:self id:x", ""}, // not again inside its expansion
        {"empty one empty", "int:1", ""},
        {"twice(one) z", "int:1 int:1 id:z", ""},
        {"outer(one)", "[ int:1 ] int:1", ""},
        // While its arguments are read the macro itself does not expand.
        {"add2(one, add2(2, 3))", "int:1 + id:add2 ( int:2 , int:3 )", ""},
        {"dup(5, 6)", "int:5", ""}, // the first parameter of the name wins
        {"one(", "bad macro expansion", "Error: one has too many macro arguments  "},
        {"one()", "bad macro expansion", "Error: one has too many macro arguments  "},
        {"twice 1", "bad macro expansion", "Error: twice has too few macro arguments  "},
        {"add2(1)", "bad macro expansion", "Error: add2 has too few macro arguments  "},
        {"add2(1, 2, 3)", "bad macro expansion", "Error: add2 has too many macro arguments  "},
        {"add2(1, 2", "bad macro expansion", "Error: Expected ), found end of file/input  "},
    };
    for (const auto& c : cases) {
        std::string messages;
        EXPECT_EQ(expand(c.text, &messages), c.symbols) << c.text;
        EXPECT_EQ(messages, c.messages) << c.text;
    }
    // A failed call leaves the macro usable by later texts.
    EXPECT_EQ(expand("twice(7)"), "int:7 int:7");
    EXPECT_EQ(find_macro("twice")->expanding, 0u);
    EXPECT_TRUE(find_macro("twice")->params.head()->tokens.is_empty());
}

TEST_F(Macros, AbandonedExpansionReleasesTheMacro) {
    ASSERT_TRUE(parse_init("defm three 1 2 3 endm").ok);
    {
        Parser p{std::string_view("three")};
        p.advance();
        EXPECT_EQ(describe(p.sym()), "int:1");
        EXPECT_EQ(find_macro("three")->expanding, 1u);
    }
    EXPECT_EQ(find_macro("three")->expanding, 0u);
}

TEST_F(Macros, UsedInStatementsAndDefinitions) {
    ASSERT_TRUE(parse_init("defm field(t, n) t n endm\n"
                           "defm size 4 endm\n"
                           "def d { field(n16, \"a\") size n8 \"b\" }\n"
                           "defm late size endm set s late")
                    .ok);
    Defn* d = find_def("d");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->size, 6u);
    EXPECT_EQ(find_var("s")->value, 4u);
}

TEST_F(Macros, DeepExpansionChainsFailCleanly) {
    // Defined from the top down, so that each body still names the next.
    std::string text;
    for (int i = 300; i >= 1; --i)
        text += "defm m" + std::to_string(i) + " m" + std::to_string(i - 1) + " endm\n";
    text += "defm m0 1 endm\n";
    text += "set x m300\n";
    ParseResult r = parse_init(text);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, "t.ini(302:11) Error: m100 expands macros nested too deeply\n"
                          "t.ini(302:11) Error: bad number or numeric expression\n");
    for (int i = 0; i <= 300; ++i)
        EXPECT_EQ(find_macro("m" + std::to_string(i))->expanding, 0u) << i;
}
