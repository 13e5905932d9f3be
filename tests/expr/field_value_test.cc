// Field values, validity, pointer targets and field paths, over a def
// built in the test and an instance at 0x200.

#include "memory_fixture.h"

#include "defs/model.h"
#include "expr/evaluate.h"
#include "expr/field_value.h"
#include "expr/store_field.h"

#include <string>

namespace {
// Checks how field paths, field values, validity texts, pointer targets and stores behave against
// bytes laid out by hand. The fixture builds two defs, node and the inner one nested in it, and
// maps 0x100 bytes holding two node instances, the first pointing to the second. Path tests run
// tables of texts through eval with the first instance as context, while the other tests mostly
// call the field functions directly. Expected numbers come straight from the byte arrays in SetUp,
// so a changed offset or byte there changes them too.
constexpr uint64_t instance = 0x200;
// Spelled out again as the bytes 40 02 at offset 11 of the first instance, so the two must change
// together.
constexpr uint64_t second = 0x240; // the instance `next` points to

// Numbers are read low byte first unless the text says be: arr[2] is at offset 1 + 2 * 2, bytes 05
// 06, hence 0x0605. An index isn't held to the count of 4, so arr[100] lands at offset 201, in the
// 0xCD fill.
struct PathCase {
    const char* text;
    uint64_t value;
};

// The message is compared whole, including the "Error: " prefix and the two spaces at the end.
struct PathFailure {
    const char* text;
    const char* messages;
};

// len * 2 + [n16 be . + 4] is the example of a text evaluated for
// an instance: dot is the instance address here.
const PathCase path_cases[] = {
    {"len", 5},
    {"total", 10},
    {"len * 2 + [n16 be . + 4]", 10 + 0x0405},
    {"arr[2]", 0x0605},
    {"arr[0] + arr", 2 * 0x0201},
    {"arr[len - 4]", 0x0403},
    {"arr[100]", 0xCDCD},
    {"in.b", 0x0A},
    {"in.valof \"b\"", 0x0A},
    {"next", second},
    {"next->value", 0x77},
    {"next->in.a", 0x88},
    {"valof \"two words\"", 0x0C},
    {"valof \"  two words \"", 0x0C},
    {"next->valof \"two words\"", 0x99},
    {"neg", ~uint64_t{0}},
    {"[n8 bits 7:0 .] + len", 5 + 5},
    {"`len 1`", 1}, // the backquote names constants, not fields
};

// Several fields are built in SetUp to fail here: dup occurs twice, so the name doesn't pick one;
// ghostptr names a def that isn't defined; far would be at 0x10200, beyond the mapped 0x200 to
// 0x2FF.
const PathFailure path_failures[] = {
    {"in", "Error: \"in\" from within def node needs .subfield  "},
    {"raw", "Error: \"raw\" from within def node is not numeric  "},
    {"len->a", "Error: \"len\" from within def node isn't a pointer  "},
    {"ghostptr->a", "Error: \"ghostptr\" from within def node points to undefined def  "},
    {"next->next->value", "Error: \"next\" from within def node is a null pointer  "},
    {"in.nosuch", "Error: \"nosuch\" does not uniquely identify a field in def inner  "},
    {"in.5", "Error: bad nested field name  "},
    {"next->", "Error: bad nested field name  "},
    {"valof \"nosuch\"", "Error: \"nosuch\" does not uniquely identify a field in def node  "},
    {"dup", "Error: dup is not valid  "},
    {"arr[1", "Error: Expected ], found end of file/input  "},
    {"self", "Error: \"self\" from within def node can't be evaluated  "},
    {"far", "Error: \"far\" from within def node can't be evaluated  "},
};

class FieldTest : public ExprTest {
  protected:
    Defn* node = nullptr;
    Defn* inner = nullptr;

    // Takes offset and element size as given, which lets fields overlap, as ghostptr and the first
    // dup do with len. For a number type, type + 1 is its width in bytes; other types get 8 bytes
    // of bits.
    Field* add(Defn* d, const char* name, FieldType type, uint64_t offset, uint64_t element_size) {
        auto* f = new Field();
        f->name = name;
        f->type = type;
        f->offset = offset;
        f->element_size = element_size;
        f->flags = attr_hex;
        f->bits = is_number_type(type) ? whole_bits(type + 1) : whole_bits(8);
        add_field(d, f);
        return f;
    }
    // Looks in node only; the fields of the nested def are reached by a path such as in.a.
    Field* find(const char* name) { return find_field(node, name); }

    void SetUp() override {
        ExprTest::SetUp();
        inner = new Defn("inner");
        add(inner, "a", ft_n8, 0, 1);
        add(inner, "b", ft_n8, 1, 1);
        inner->size = 2;
        add_def(inner);

        node = new Defn("node");
        add(node, "len", ft_n8, 0, 1);
        // An expr field takes no bytes, so arr starts at the same offset.
        add(node, "total", ft_expr, 1, 0)->expr_text = "len * 2";
        add(node, "arr", ft_n16, 1, 2)->count = 4;
        Field* in = add(node, "in", ft_def, 9, 2);
        in->def = inner;
        Field* next = add(node, "next", ft_n16, 11, 2);
        next->flags |= attr_ptr;
        next->target_name = "node";
        add(node, "value", ft_n8, 13, 1);
        add(node, "raw", ft_buf, 14, 4);
        add(node, "two words", ft_n8, 18, 1);
        add(node, "self", ft_expr, 19, 0)->expr_text = "self";
        Field* neg = add(node, "neg", ft_expr, 19, 0);
        neg->expr_text = "0x1FF";
        // Keeps bits 7:0 of the 64-bit result: 0x1FF is cut to 0xFF, and attr_signed then extends
        // its top bit, which gives ~0.
        neg->bits = BitRange{63, 7, 0};
        neg->flags |= attr_signed;
        Field* ghost = add(node, "ghostptr", ft_n8, 0, 1);
        ghost->flags |= attr_ptr;
        ghost->target_name = "ghost";
        add(node, "dup", ft_n8, 0, 1);
        add(node, "dup", ft_n8, 1, 1);
        add(node, "far", ft_n8, 0x10000, 1);
        // The last stored byte is "two words" at 18; self and neg sit at 19 without taking room,
        // and far is outside the size.
        node->size = 19;
        add_def(node);

        // The instance at 0x200 and the one its next points to.
        std::vector<uint8_t> bytes(0x100, 0xCD);
        // In field order: len, four n16 elements of arr from offset 1, in at 9, next at 11, value
        // at 13, raw at 14 and "two words" at 18.
        const uint8_t first[] = {5,    1,    2,    3,    4,   5,   6,   7, 8,   9,
                                 0x0A, 0x40, 0x02, 0x66, 'r', 'a', 'w', 0, 0x0C};
        std::copy(std::begin(first), std::end(first), bytes.begin());
        // The two bytes of next at offset 11 are 0 here, so a second step through next meets a
        // null pointer.
        const uint8_t other[] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0x88, 0, 0, 0, 0x77, 0, 0, 0, 0, 0x99};
        std::copy(std::begin(other), std::end(other), bytes.begin() + (second - instance));
        add_memory(instance, std::move(bytes));
    }
};

TEST_F(FieldTest, PathsEvaluateForTheInstance) {
    uint64_t dot = instance;
    for (const PathCase& c : path_cases) {
        uint64_t v = 0;
        EXPECT_TRUE(eval(c.text, v, &dot, node, instance)) << c.text << ": " << messages;
        EXPECT_EQ(v, c.value) << c.text;
    }
}

TEST_F(FieldTest, PathFailuresNameTheFieldAndDef) {
    uint64_t dot = instance;
    for (const PathFailure& c : path_failures) {
        uint64_t v;
        EXPECT_FALSE(eval(c.text, v, &dot, node, instance)) << c.text;
        EXPECT_EQ(messages, c.messages) << c.text;
    }
    // Without a def the names are plain names.
    uint64_t v;
    EXPECT_FALSE(eval("len", v));
    EXPECT_EQ(messages, "Error: len is not valid  ");
}

TEST_F(FieldTest, NullPointerIsFollowedWithNull) {
    // Without this flag the path would stop with "is a null pointer"; with it the walk goes on to
    // address 0, and the failure reported is that of len.
    find("next")->flags |= attr_null;
    uint64_t dot = instance, v;
    // next->next is 0 at the second instance, whose len is at address 0:
    // nothing is mapped there.
    EXPECT_FALSE(eval("next->next->len", v, &dot, node, instance));
    EXPECT_EQ(messages, "Error: \"len\" from within def node can't be evaluated  ");
}

TEST_F(FieldTest, FieldValues) {
    uint64_t v;
    ASSERT_TRUE(field_value(*find("len"), instance, (instance) - (*find("len")).offset,
                            ByteOrder::as_field, v));
    EXPECT_EQ(v, 5u);
    // The field's own address comes first, then the instance's: total sits at instance + 1, and
    // taking off its offset of 1 leads back to the instance where len is read.
    ASSERT_TRUE(field_value(*find("total"), instance + 1, (instance + 1) - (*find("total")).offset,
                            ByteOrder::as_field, v));
    EXPECT_EQ(v, 10u);
    ASSERT_TRUE(field_value(*find("neg"), instance + 19, (instance + 19) - (*find("neg")).offset,
                            ByteOrder::as_field, v));
    EXPECT_EQ(v, ~uint64_t{0});
    // A buffer and a nested def have no single number to give.
    EXPECT_FALSE(field_value(*find("raw"), instance + 14, (instance + 14) - (*find("raw")).offset,
                             ByteOrder::as_field, v));
    EXPECT_FALSE(field_value(*find("in"), instance + 9, (instance + 9) - (*find("in")).offset,
                             ByteOrder::as_field, v));
    // A text naming its own field fails after 20 nested evaluations.
    EXPECT_FALSE(field_value(*find("self"), instance + 19, (instance + 19) - (*find("self")).offset,
                             ByteOrder::as_field, v));
    // An expr field is recomputed from memory every time.
    address_space().sections.head()->write_byte(instance, 7);
    ASSERT_TRUE(field_value(*find("total"), instance + 1, (instance + 1) - (*find("total")).offset,
                            ByteOrder::as_field, v));
    EXPECT_EQ(v, 14u);
}

TEST_F(FieldTest, Validity) {
    Field* f = find("value");
    // Without attr_valid there is no text to check, and the field counts as valid even at address
    // 0.
    EXPECT_TRUE(is_valid(*f, 0, (0) - (*f).offset));
    f->flags |= attr_valid;
    f->valid_text = ". != 0";
    // Dot in a validity text is the field's address, not the instance's: it is 0 here and instance
    // + 13 in the next check.
    EXPECT_FALSE(is_valid(*f, 0, (0) - (*f).offset));
    EXPECT_TRUE(is_valid(*f, instance + 13, (instance + 13) - (*f).offset));
    f->valid_text = "value == 0x66";
    EXPECT_TRUE(is_valid(*f, instance + 13, (instance + 13) - (*f).offset));
    EXPECT_FALSE(is_valid(*f, second + 13, (second + 13) - (*f).offset));
    // A text that can't be evaluated makes the field invalid.
    f->valid_text = "missing_field";
    EXPECT_FALSE(is_valid(*f, instance + 13, (instance + 13) - (*f).offset));
}

TEST_F(FieldTest, PointerTargets) {
    Defn target("t");
    target.size = 8;
    Field f;
    f.flags = attr_ptr | attr_mul;
    f.mult = 2;
    f.add = 0x10;
    // attr_mul scales by mult and by the target's size: 3 * 2 * 8 + 0x10 is 0x40. Without a target
    // the size drops out, and 3 * 2 + 0x10 is 0x16. The 0x1000 plays no part, as attr_rel isn't
    // set.
    EXPECT_EQ(pointer_target(f, 3, &target, 0x1000), 0x40u);
    EXPECT_EQ(pointer_target(f, 3, nullptr, 0x1000), 0x16u);
    f = Field();
    f.flags = attr_ptr | attr_seg;
    // The high 16 bits are a segment and the low 16 an offset: 0x1234 * 16 + 0x5678 is 0x179B8.
    EXPECT_EQ(pointer_target(f, 0x12345678, nullptr, 0), 0x179B8u);
    f.flags = attr_ptr | attr_rel;
    f.add = uint64_t(-4);
    // The -4 is held as an unsigned number, and the sum wraps round to the right result: 0x1000 +
    // 0x20 - 4 is 0x101C.
    EXPECT_EQ(pointer_target(f, 0x20, nullptr, 0x1000), 0x101Cu);
    f = Field();
    f.flags = with_align_code(attr_ptr, 3); // 8 bytes
    // Targets are rounded up to the alignment, and one already on a multiple of 8 stays where it
    // is.
    EXPECT_EQ(pointer_target(f, 0x41, nullptr, 0), 0x48u);
    EXPECT_EQ(pointer_target(f, 0x48, nullptr, 0), 0x48u);
}

TEST_F(FieldTest, CodeAddress) {
    Field* next = find("next");
    uint64_t v;
    ASSERT_TRUE(code_address(*next, instance + 11, (instance + 11) - (*next).offset,
                             ByteOrder::as_field, v));
    EXPECT_EQ(v, second);
    next->flags |= attr_glue; // the value is where the code address is stored
    // The pointer value 0x240 is now an address to read from, and the second instance begins with
    // the bytes 01 00.
    ASSERT_TRUE(code_address(*next, instance + 11, (instance + 11) - (*next).offset,
                             ByteOrder::as_field, v));
    EXPECT_EQ(v, 0x0001u);
    Field* total = find("total");
    total->flags |= attr_glue;
    // total evaluates to 10, and no code address can be read from address 10.
    EXPECT_FALSE(code_address(*total, instance + 1, (instance + 1) - (*total).offset,
                              ByteOrder::as_field, v));
}

TEST_F(FieldTest, StoreFieldValue) {
    Field* arr = find("arr");
    arr->flags |= attr_be;
    // With attr_be the high byte goes first, BE to 0x201 and EF to 0x202. Reading the bytes back
    // one by one shows their order without going through arr again.
    ASSERT_TRUE(store_field_value(*arr, instance + 1, 0xBEEF));
    uint64_t v;
    ASSERT_TRUE(eval("[n8 0x201] * 256 + [n8 0x202]", v));
    EXPECT_EQ(v, 0xBEEFu);
    Field* len = find("len");
    // Makes len the upper half of its byte. 0x15 is cut to 5, and the lower half must keep the 5
    // from SetUp, so the whole byte becomes 0x55.
    len->bits = BitRange{7, 7, 4};
    ASSERT_TRUE(store_field_value(*len, instance, 0x15)); // cut to 4 bits
    ASSERT_TRUE(eval("[n8 0x200]", v));
    EXPECT_EQ(v, 0x55u);
    // Neither a buffer nor a computed field can take a stored number, so both are refused even
    // though memory is mapped at these addresses.
    EXPECT_FALSE(store_field_value(*find("raw"), instance + 14, 1));
    EXPECT_FALSE(store_field_value(*find("total"), instance + 1, 1));
    EXPECT_FALSE(store_field_value(*find("len"), 0x10, 1)); // unmapped
}
} // namespace
