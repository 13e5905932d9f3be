#include <gtest/gtest.h>

#include "base/process_state.h"
#include "defs_test_util.h"

namespace {

class Macros : public ::testing::Test {
  protected:
    void SetUp() override { reset_process_state(); }
    void TearDown() override { reset_process_state(); }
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
                           "defm dup(a, a) a endm\n"
                           "defm drop(a) 5 endm\n")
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
        // A failed call in an argument fails the call around it, even when
        // the body drops that argument.
        {"drop(one(1)) 6", "bad macro expansion", "Error: one has too many macro arguments  "},
    };
    for (const auto& c : cases) {
        std::string messages;
        EXPECT_EQ(expand(c.text, &messages), c.symbols) << c.text;
        EXPECT_EQ(messages, c.messages) << c.text;
    }
    // Calls that follow one another do not nest.
    std::string many;
    for (int i = 0; i < 5000; ++i) many += i % 50 == 49 ? "empty\n" : "empty ";
    EXPECT_EQ(expand((many + "one").c_str()), "int:1");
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

TEST_F(Macros, FailedCallInABodyFailsTheDefinition) {
    ParseResult r = parse_init("defm one 1 endm\ndefm two one(2) endm\n");
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, "t.ini(2:14) Error: one has too many macro arguments\n");
    EXPECT_EQ(find_macro("two"), nullptr);
}

TEST_F(Macros, DeepExpansionChains) {
    // Defined from the top down, so that each body still names the next: a
    // call at the start of an expansion does not nest.
    std::string text;
    for (int i = 300; i >= 1; --i)
        text += "defm m" + std::to_string(i) + " m" + std::to_string(i - 1) + " endm\n";
    text += "defm m0 1 endm\nset x m300\n";
    ParseResult r = parse_init(text);
    EXPECT_TRUE(r.ok) << r.messages;
    EXPECT_EQ(find_var("x")->value, 1u);
    // Each call reads the symbol after its name, expanding the next call
    // there: this nests, and is bounded.
    text.clear();
    for (int i = 1; i <= 300; ++i) text += "defm c" + std::to_string(i) + " 1 endm\n";
    text += "set y";
    for (int i = 1; i <= 300; ++i) text += (i % 30 ? " c" : "\nc") + std::to_string(i);
    r = parse_init(text);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages.substr(0, r.messages.find('\n')),
              "t.ini(307:109) Error: macro expansion of c201 nested too deeply");
    for (int i = 1; i <= 300; ++i)
        EXPECT_EQ(find_macro(std::string("c").append(std::to_string(i)))->expanding, 0u) << i;
}

TEST_F(Macros, ExponentialGrowthIsBounded) {
    // Defined in order, each body holds the expansion of the one before.
    std::string text = "defm m0 1 endm\n";
    for (int i = 1; i <= 20; ++i)
        text += "defm m" + std::to_string(i) + " m" + std::to_string(i - 1) + " m" +
                std::to_string(i - 1) + " endm\n";
    ParseResult r = parse_init(text);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, "t.ini(15:21) Error: body of macro m14 too long\n");
    EXPECT_EQ(find_macro("m14"), nullptr);

    // Defined from the top down, each call expands two more.
    text.clear();
    for (int i = 40; i >= 1; --i)
        text += "defm m" + std::to_string(i) + " m" + std::to_string(i - 1) + " m" +
                std::to_string(i - 1) + " endm\n";
    text += "defm m0 endm\n";
    ASSERT_TRUE(parse_init(text).ok);
    Parser p{std::string_view("m40")};
    p.macro_symbol_budget = 100000;
    p.advance();
    EXPECT_EQ(p.kind(), k_bad_macro);
    EXPECT_EQ(p.messages(), "Error: too many symbols from macro expansions  ");
}

// Every way a call can fail leaves each macro enabled with empty arguments
// and the nesting back where it was: a chain of calls as deep as allowed
// still expands in the same text.
TEST_F(Macros, FailedCallsLeaveNoTrace) {
    std::string defs = "defm one 1 endm\ndefm twice(a) a a endm\ndefm drop(a) 5 endm\n";
    std::string chain;
    for (int i = 1; i <= macro_nesting_max + 1; ++i) {
        defs += "defm c" + std::to_string(i) + " 1 endm\n";
        chain += (i % 30 ? " c" : "\nc") + std::to_string(i);
    }
    ASSERT_TRUE(parse_init(defs).ok);
    std::string allowed = chain.substr(0, chain.rfind(' ')) + "\n"; // c1 ... c200
    std::string expanded;
    for (int i = 0; i < macro_nesting_max; ++i) expanded += " int:1";
    auto released = [] {
        for (const char* name : {"one", "twice", "drop", "c1", "c200"}) {
            Macro* m = find_macro(name);
            if (m->expanding) return false;
            for (Parameter* p : m->params)
                if (!p->tokens.is_empty()) return false;
        }
        return true;
    };
    struct {
        std::string failing;
        const char* message;
    } cases[] = {
        {"one(2)", "Error: one has too many macro arguments  "},
        {"twice ;", "Error: twice has too few macro arguments  "},
        {"twice(1, 2)", "Error: twice has too many macro arguments  "},
        {"drop(one(1))", "Error: one has too many macro arguments  "},
        {chain, "Error: macro expansion of c201 nested too deeply  "},
    };
    for (const auto& c : cases) {
        std::string text = c.failing + " ;" + allowed + " end"; // not copied by the parser
        Parser p{std::string_view(text)};
        std::string symbols;
        for (p.advance(); !p.at(k_eof); p.advance()) symbols.append(" ").append(describe(p.sym()));
        EXPECT_TRUE(released()) << c.failing;
        EXPECT_EQ(p.messages(), c.message) << c.failing;
        std::string tail = " ;" + expanded + " id:end";
        ASSERT_GE(symbols.size(), tail.size()) << c.failing;
        EXPECT_EQ(symbols.substr(symbols.size() - tail.size()), tail) << c.failing;
    }
    // A missing ")" is met only at the end of the text.
    EXPECT_EQ(expand("twice(one"), "bad macro expansion");
    EXPECT_TRUE(released());
    Parser budget{std::string_view("twice(one one) twice(1)")};
    budget.macro_symbol_budget = 3;
    budget.advance();
    EXPECT_EQ(budget.kind(), k_bad_macro);
    EXPECT_TRUE(released());
    EXPECT_EQ(expand("twice(one)"), "int:1 int:1");
}
