// Expr fields whose texts name other expr fields, texts that are read once
// and evaluated again, and the expression context of nested evaluations.

#include "memory_fixture.h"

#include "defs/model.h"
#include "defs/parser.h"
#include "expr/eval_context.h"
#include "expr/evaluate.h"
#include "expr/field_value.h"

#include <sstream>
#include <string>

namespace {
// Evaluates fields whose value is a text over other fields, through field_value and is_valid on a
// Field and through eval on a text with def d as context. The fixture registers d with one byte
// field, len, and maps a single byte, 5, at the instance, so the expected sums can be worked out
// from that byte. Tests then add fields to d and change the byte, a variable or the text itself
// between calls, to see that the next evaluation picks the change up. The last two tests turn to
// the dot, def and base of an evaluation, and check that an inner one gives back what it replaced.
constexpr uint64_t instance = 0x300;

class FieldTextTest : public ExprTest {
  protected:
    Defn* d = nullptr;

    // For a number type, type + 1 is its width in bytes; other types get the full 64 bits. The
    // offset is not set here, so added fields share the instance's address.
    Field* add(const char* name, FieldType type, const char* text = "") {
        auto* f = new Field();
        f->name = name;
        f->type = type;
        f->bits = is_number_type(type) ? whole_bits(type + 1) : BitRange{63, 63, 0};
        f->expr_text = text;
        add_field(d, f);
        return f;
    }

    void SetUp() override {
        ExprTest::SetUp();
        d = new Defn("d");
        add("len", ft_n8);
        d->size = 1;
        add_def(d);
        add_memory(instance, "05");
    }
};

// The name and a number, as one text.
std::string numbered(const char* name, int i) {
    std::string text = name;
    text += std::to_string(i);
    return text;
}

// "n + n + ... + n", ten times.
std::string ten_times(const std::string& name) {
    std::string text = name;
    for (int i = 1; i < 10; ++i) {
        text += " + ";
        text += name;
    }
    return text;
}

TEST_F(FieldTextTest, TenFieldsEachNamingTheNextTenTimesAreQuick) {
    // f0 names f1 ten times, ..., f9 names len ten times: 10^10 uses of len.
    Field* fields[10];
    for (int i = 0; i < 10; ++i) {
        // f9 ends the chain at len, so with len at 5, f9 is 50, f8 is 500, and each step towards
        // f0 adds a factor of ten.
        std::string next = i == 9 ? "len" : numbered("f", i + 1);
        fields[i] = add(numbered("f", i).c_str(), ft_expr, ten_times(next).c_str());
    }
    uint64_t v = 0;
    ASSERT_TRUE(field_value(*fields[0], instance, (instance) - (*fields[0]).offset,
                            ByteOrder::as_field, v));
    EXPECT_EQ(v, 50000000000u);
    uint64_t dot = instance;
    // f0 and f1 * 10 are both 5 * 10^10 and cancel, which leaves f8.
    ASSERT_TRUE(eval("f0 - f1 * 10 + f8", v, &dot, d, instance)) << messages;
    EXPECT_EQ(v, 500u);
    // Remembered values last one evaluation only.
    address_space().sections.head()->write_byte(instance, 2);
    ASSERT_TRUE(field_value(*fields[0], instance, (instance) - (*fields[0]).offset,
                            ByteOrder::as_field, v));
    EXPECT_EQ(v, 20000000000u);
}

TEST_F(FieldTextTest, AFieldNamingItselfStillFails) {
    // Naming itself twice would double the work at each depth if the nesting had no limit.
    Field* self = add("self", ft_expr, "self + self");
    uint64_t v;
    EXPECT_FALSE(field_value(*self, instance, (instance) - (*self).offset, ByteOrder::as_field, v));
    uint64_t dot = instance;
    EXPECT_FALSE(eval("self", v, &dot, d, instance));
    EXPECT_EQ(messages, "Error: \"self\" from within def d can't be evaluated  ");
}

TEST_F(FieldTextTest, TextsWithManyDistinctInstancesAreBounded) {
    // Ten pointers at every level lead to ten distinct instances, each of
    // which sums the next level's: l0 would take 10^6 leaf computations.
    for (int k = 0; k < 10; ++k) {
        // Multiplying dot by 16 and adding a digit below 10 gives each path its own address: from
        // 0x300, p3 leads to 0x3003 and p7 from there to 0x30037. No value remembered for one
        // instance can serve another. The texts use dot and read no memory, so the targets need
        // not be mapped.
        std::string text = numbered(". * 16 + ", k);
        Field* p = add(numbered("p", k).c_str(), ft_expr, text.c_str());
        p->flags |= attr_ptr;
        p->target_name = "d";
    }
    Field* levels[7];
    for (int i = 0; i < 7; ++i) {
        std::string text;
        for (int k = 0; k < 10; ++k) {
            // The last level has no next one to name; its text is the constant 1, so a sum counts
            // the leaves reached.
            if (i == 6) break;
            if (k) text += " + ";
            text += numbered("p", k);
            text += numbered("->l", i + 1);
        }
        levels[i] = add(numbered("l", i).c_str(), ft_expr, i == 6 ? "1" : text.c_str());
    }
    uint64_t v = 0;
    ASSERT_TRUE(field_value(*levels[3], instance, (instance) - (*levels[3]).offset,
                            ByteOrder::as_field, v));
    EXPECT_EQ(v, 1000u);
    // The text of l0 has the same form as that of l3, so what fails here is the amount of work,
    // six levels of ten.
    EXPECT_FALSE(field_value(*levels[0], instance, (instance) - (*levels[0]).offset,
                             ByteOrder::as_field, v));
}

TEST_F(FieldTextTest, TextsReadOnceSeeConstantsMacrosAndNewTexts) {
    Field* total = add("total", ft_expr, "len * 2 + K + M");
    // ASSERT_TRUE in a lambda returns from the lambda alone: a text that doesn't parse is
    // reported, but the test goes on to the evaluations below.
    auto define = [](const char* text) {
        std::istringstream in(text);
        std::ostringstream out;
        Parser parser(in, out, "t.ini");
        ASSERT_TRUE(parser.parse_file()) << out.str();
    };
    define("set K 100\nset M 1000\n");
    uint64_t v;
    ASSERT_TRUE(
        field_value(*total, instance, (instance) - (*total).offset, ByteOrder::as_field, v));
    EXPECT_EQ(v, 1110u);
    // The value of K must be looked up at each evaluation, not kept with the text: 5 * 2 + 200 +
    // 1000 is 1210.
    remove_var(find_var("K"));
    add_var(new Var("K", 200));
    ASSERT_TRUE(
        field_value(*total, instance, (instance) - (*total).offset, ByteOrder::as_field, v));
    EXPECT_EQ(v, 1210u);
    // M turns from a variable into a macro while total's text stays the same, and the sum becomes
    // 10 + 200 + 7.
    define("defm M 7 endm\n");
    ASSERT_TRUE(
        field_value(*total, instance, (instance) - (*total).offset, ByteOrder::as_field, v));
    EXPECT_EQ(v, 217u);
    total->expr_text = "len + 1";
    ASSERT_TRUE(
        field_value(*total, instance, (instance) - (*total).offset, ByteOrder::as_field, v));
    EXPECT_EQ(v, 6u);
    // Texts of other kinds are parsed from their symbols each time.
    total->expr_text = "valof \"len\" * 2 + sizeof d + M";
    ASSERT_TRUE(
        field_value(*total, instance, (instance) - (*total).offset, ByteOrder::as_field, v));
    EXPECT_EQ(v, 18u);
    address_space().sections.head()->write_byte(instance, 6);
    ASSERT_TRUE(
        field_value(*total, instance, (instance) - (*total).offset, ByteOrder::as_field, v));
    EXPECT_EQ(v, 20u);
    address_space().sections.head()->write_byte(instance, 5);
    // A text that reads with a message is parsed afresh, and fails as before.
    total->expr_text = "len # 1";
    EXPECT_FALSE(
        field_value(*total, instance, (instance) - (*total).offset, ByteOrder::as_field, v));
    total->flags |= attr_valid;
    // Validity has its own text, so it can be evaluated although expr_text still holds the one
    // that fails.
    total->valid_text = "len == 5";
    EXPECT_TRUE(is_valid(*total, instance, (instance) - (*total).offset));
    total->valid_text = "len == 6";
    EXPECT_FALSE(is_valid(*total, instance, (instance) - (*total).offset));
}

TEST_F(FieldTextTest, NestedEvaluationsKeepTheOuterContext) {
    add_var(new Var("c1", 0x40));
    // arr[0] reads the same byte as len, 5.
    add("arr", ft_n8)->count = 4;
    struct Case {
        const char* text;
        uint64_t value;
    };
    // Bit numbers, expr2id and indexes are evaluated inside the outer
    // expression; what follows them still sees its dot and its fields.
    const Case cases[] = {
        {"[n8 bits . - 0x2FD : len - 5 .] + len + .", 5 + 5 + 0x300},
        {"c concat expr2id(2 - 1) + len", 0x40 + 5},
        {"c concat expr2id(1) + len + .", 0x40 + 5 + 0x300},
        {"arr[ [n8 bits 1 : 0 .] - 1] + len + .", 5 + 5 + 0x300},
        {"[n8 bits len - 3 : len - 5 . ] + [n8 bits len + 2 : len .] + .", 5 + 0 + 0x300},
    };
    uint64_t dot = instance;
    // In the first case dot - 0x2FD is 3 and len - 5 is 0, so bits 3:0 of 5 give 5. In the fourth,
    // bits 1:0 give 1, hence index 0; in the fifth, bits 7:5 give 0.
    for (const Case& c : cases) {
        uint64_t v = 0;
        EXPECT_TRUE(eval(c.text, v, &dot, d, instance)) << c.text << ": " << messages;
        EXPECT_EQ(v, c.value) << c.text;
    }
    // expr2id's expression has no context of its own.
    uint64_t v;
    // The message gives len as a plain name, with no def, because d isn't seen inside the
    // parentheses.
    EXPECT_FALSE(eval("c concat expr2id(len) + len", v, &dot, d, instance));
    EXPECT_EQ(messages, "Error: len is not valid  ");
}

TEST_F(FieldTextTest, EvalContextGivesTheOuterContextBack) {
    Parser p{std::string_view("1")};
    uint64_t outer = 1, inner = 2;
    p.dot = &outer;
    p.def = d;
    p.base = 0x10;
    {
        // Holds the new dot, def and base for as long as the object lives; the checks after the
        // closing brace rely on its destructor having run.
        EvalContext context(p, &inner, nullptr, 0x20);
        EXPECT_EQ(p.dot, &inner);
        EXPECT_EQ(p.def, nullptr);
        EXPECT_EQ(p.base, 0x20u);
    }
    EXPECT_EQ(p.dot, &outer);
    EXPECT_EQ(p.def, d);
    EXPECT_EQ(p.base, 0x10u);
}
} // namespace
