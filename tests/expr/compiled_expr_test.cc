// Texts compiled once give what evaluate_text gives, text by text, in the
// same context; texts of any other kind are not compiled.

#include "memory_fixture.h"

#include "defs/model.h"
#include "defs/parser.h"
#include "expr/compiled_expr.h"
#include "expr/evaluate.h"
#include "expr/field_text.h"

#include <sstream>
#include <string>

namespace {
// Evaluates texts in two ways, through a CompiledExpr and through evaluate_text, and requires the
// same success and the same value. The table holds no values, since evaluate_text supplies them;
// it says only whether a text is expected to compile. SetUp builds the names and the memory that
// the texts refer to, and expect_same does the comparison, once inside the def d and once without
// def and dot. The last test covers an expression that compiled but later has to be handed back to
// the parser.
constexpr uint64_t instance = 0x100;

struct Case {
    const char* text;
    // Whether compile() is expected to give a non-empty expression. True does not promise a value:
    // "5 / 0" compiles, and then both ways have to fail.
    bool compiled;
};

// Memory is mapped from 0x100 to 0x107, so the references to 0x900 cannot be read and test the
// default value or the failure.
const Case cases[] = {
    {"1 - 2", true},
    {"(1 - 2) > 5", true},
    {"-8 >> 1", true},
    {"-8 >>> 1", true},
    {"1 << 65", true},
    {"-7 / 2", true},
    {"5 % 0", true},
    {"5 / 0", true},
    {"2 + 3 * 4 - 6 / 3 % 4", true},
    {"1 | 2 ^ 3 & 4", true},
    {"1 || 0 ^^ 1", true},
    {"1 ^^ 1 && 0", true},
    {"1 ? 2 : 3 ? 4 : 5", true},
    {"0 ? 1 : [n8 0x900]", true},
    {"0 && [n8 0x900]", true},
    {"1 == 1 != 0 < 2 <= 2 > 0 >= 1", true},
    {"'A' + 'AB'", true},
    {"'abcdefghij'", true},
    {"[n16 be 0x100, 7]", true},
    {"[n16 be 0x900, 7]", true},
    {"[n16 be 0x900]", true},
    {"[n8 signed 0x101]", true},
    {"[n16 le; 0x100; 3]", true},
    {"[n32 signed be unsigned 0x100 ,]", true},
    {"[n24 0x100 1 + 1]", true},
    {"len", true},
    {"len * 2 + [n16 be . + 4]", true},
    {"total + total", true},
    {"self", true},
    {"raw", true},
    {"in", true},
    {"dup", true},
    {"K + len", true},
    {"only", true},
    {"missing", true},
    {". + !len + ~len + +len + - -len", true},
    {"((len)) ? . : 0", true},
    {"[n8 [n8 [n8 .] ] ]", true},
    {"[n8 [n8 .]]", false}, // ]] is one symbol
    // Left to the parser.
    {"len 1", false},
    {"len +", false},
    {"(len", false},
    {"[n8 bits 3:0 0x100]", false},
    {"[n8 0x100", false},
    {"in.a", false},
    {"next->a", false},
    {"arr[1]", false},
    {"K concat x", false},
    {"valof \"len\"", true},
    {"valof \"len\" + 1", true},
    {"valof \"nosuch\"", true},
    {"valof \"le\" concat \"n\"", false},
    {"sizeof d", false},
    {"`K 1`", false},
    {"strlen(0x100)", false},
    {"# 1", false},
    {"", false},
};

class CompiledExprTest : public ExprTest {
  protected:
    Defn* d = nullptr;

    Field* add(const char* name, FieldType type, uint64_t offset, const char* text = "") {
        auto* f = new Field();
        f->name = name;
        f->type = type;
        f->offset = offset;
        // Computes with the enumerator of the type, so it depends on the order in which the number
        // types are declared.
        f->bits = is_number_type(type) ? whole_bits(type + 1) : BitRange{63, 63, 0};
        f->expr_text = text;
        add_field(d, f);
        return f;
    }

    // The base fixture is set up first, and the names are added after it. The fields cover the
    // awkward cases: self refers to itself, in has the type of the def that holds it, and dup
    // exists twice, so its name is ambiguous.
    void SetUp() override {
        ExprTest::SetUp();
        d = new Defn("d");
        add("len", ft_n8, 0);
        // The byte at the instance is 05, so len is 5 and total is 10.
        add("total", ft_expr, 1, "len * 2");
        add("self", ft_expr, 1, "self");
        add("raw", ft_buf, 2);
        add("in", ft_def, 2)->def = d;
        add("dup", ft_n8, 0);
        add("dup", ft_n8, 1);
        d->size = 8;
        add_def(d);
        add_var(new Var("K", 0x40));
        auto* m = new Map("m");
        m->maplets.append(new Maplet("only", 9, ~uint64_t{0}, 0));
        add_map(m);
        add_memory(instance, "05 81 02 03 04 05 06 07");
    }

    // Both ways, with and without the def and dot.
    void expect_same(const char* text, bool compiled) {
        CompiledExpr e = CompiledExpr::compile(read_field_text(SharedStr(text)).symbols);
        EXPECT_EQ(!e.empty(), compiled) << text;
        uint64_t dot = instance;
        for (const Defn* def : {static_cast<const Defn*>(d), static_cast<const Defn*>(nullptr)}) {
            // A null pointer, not a zero value, says that there is no dot.
            const uint64_t* dp = def ? &dot : nullptr;
            uint64_t want = 0, got = 0;
            bool want_ok = evaluate_text(text, false, want, dp, def, instance);
            bool parse = false;
            bool got_ok = e.evaluate(got, dp, def, instance, parse);
            // With parse set, evaluate leaves the text to the parser, so its result says nothing
            // and there is nothing to compare.
            if (parse) continue;
            EXPECT_EQ(got_ok, want_ok) << text << (def ? " in d" : "");
            // Values count only after success on both sides; a differing outcome was already
            // reported above.
            if (got_ok && want_ok) {
                EXPECT_EQ(got, want) << text << (def ? " in d" : "");
            }
        }
    }
};

TEST_F(CompiledExprTest, GivesWhatAParseGives) {
    for (const Case& c : cases) expect_same(c.text, c.compiled);
    // Memory references start from the default attributes of the moment.
    default_flags() |= attr_be | attr_signed;
    // The byte at 0x101 is 81: signed by default it extends to 0xFFFFFFFFFFFFFF81, and unsigned in
    // the reference brings it back to 0x81.
    for (const char* text : {"[n16 0x100]", "[n16 le 0x100]", "[n8 0x101]", "[n8 unsigned 0x101]"})
        expect_same(text, true);
}

TEST_F(CompiledExprTest, NestingIsBoundedAsInAParse) {
    // These depths are all 200 or more, so depth < 200 is false for them and no text here is
    // expected to compile.
    for (int depth : {200, 255, 256, 300}) {
        std::string text;
        // A line break after every 50th parenthesis keeps the lines short for the source reader.
        for (int i = 0; i < depth; ++i) text += i % 50 == 49 ? "(\n" : "(";
        text += "1";
        for (int i = 0; i < depth; ++i) text += i % 50 == 49 ? ")\n" : ")";
        expect_same(text.c_str(), depth < 200);
    }
    // Signs nest as well: 254 of them still compile and, being even in number, leave 1, while 256
    // do not.
    std::string minus(254, '-');
    expect_same((minus + "1").c_str(), true);
    expect_same((minus + "--1").c_str(), false);
}

TEST_F(CompiledExprTest, ANameThatBecomesAMacroIsParsed) {
    CompiledExpr e = CompiledExpr::compile(read_field_text(SharedStr("M + 1")).symbols);
    ASSERT_FALSE(e.empty());
    uint64_t v = 0;
    // Starts as true so that the check below proves that evaluate clears it.
    bool parse = true;
    EXPECT_FALSE(e.evaluate(v, nullptr, nullptr, 0, parse));
    EXPECT_FALSE(parse); // M is no name yet
    std::istringstream in("defm M 2 endm\n");
    std::ostringstream out;
    Parser p(in, out, "t.ini");
    ASSERT_TRUE(p.parse_file()) << out.str();
    // The expression was compiled before M became a macro, so the change has to be noticed at
    // evaluation. The return value is false in both calls; parse alone tells a real failure from a
    // text that needs the parser.
    EXPECT_FALSE(e.evaluate(v, nullptr, nullptr, 0, parse));
    EXPECT_TRUE(parse);
}
} // namespace
