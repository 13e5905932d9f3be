/*
 * Parses whole definitions from text and inspects the resulting Defn, Field and Map records, or
 * the messages when parsing fails. Most tests call parse_init and then look records up by name
 * through find_def, field or layout. Each parse_init starts with fresh definitions, which is why
 * loops can define d again and again, but symbols put into sym_table() beforehand remain visible
 * to it. Records must therefore be examined before the next parse.
 */
#include <gtest/gtest.h>

#include "base/process_state.h"
#include "defs_test_util.h"
#include "sym/sym_table.h"

namespace {

class Bodies : public ::testing::Test {
  protected:
    void SetUp() override { reset_process_state(); }
    void TearDown() override { reset_process_state(); }
};

// "size=S name@offset[xcount] ..." with the names unpadded.
std::string layout(const char* def_name) {
    Defn* d = find_def(def_name);
    // A missing definition becomes a text, so a failed parse shows up as a layout mismatch and not
    // as a null dereference.
    if (!d) return "no def";
    std::string out = "size=" + std::to_string(d->size);
    for (Field* f : d->fields) {
        // Stored names carry trailing spaces up to a common width; they are stripped so that the
        // expected layouts don't depend on the longest name.
        std::string name = f->name.c_str();
        while (!name.empty() && name.back() == ' ') name.pop_back();
        out += " " + name + "@" + std::to_string(f->offset);
        if (f->count != 1) out += "x" + std::to_string(f->count);
    }
    return out;
}

// Gives nullptr when the definition is missing as well as when the field is, so tests assert on
// the result before reading through it where a failure is likely.
Field* field(const char* def_name, const char* name) {
    Defn* d = find_def(def_name);
    return d ? find_field(d, name) : nullptr;
}

} // namespace

TEST_F(Bodies, Layouts) {
    // Fields are packed unless an alignment is set: n8, n32, n16 land at 0, 1 and 5 with size 7.
    // With n32 aligned to 4 and n16 to 2 they land at 0, 4 and 8, and aligning the closing brace
    // to 4 rounds the size from 10 to 12. Union members share one offset and the largest gives the
    // size. An expr takes no space, so the field after it has the same offset.
    struct {
        const char* text;
        // The dot is the current offset: after one byte, ". + 16" places b at 17. The size is the
        // furthest end reached, so it stays 18 although c goes back to 4. In "buf . + 2" the dot
        // is 0 and then 2, giving lengths 2 and 4.
        const char* layout;
    } cases[] = {
        {"def d { n8 \"a\" n32 \"b\" n16 \"c\" }", "size=7 a@0 b@1 c@5"},
        {"align n32 4 align n16 2 def d { n8 \"a\" n32 \"b\" n16 \"c\" }", "size=10 a@0 b@4 c@8"},
        {"align n32 4 align n16 2 align } 4 def d { n8 \"a\" n32 \"b\" n16 \"c\" }",
         "size=12 a@0 b@4 c@8"},
        {"def d union { n8 \"a\" n32 \"b\" buf 10 \"c\" }", "size=10 a@0 b@0 c@0"},
        {"def d { n8 \"a\" union { n32 \"b\" struct { n8 \"c\" n8 \"e\" } } n8 \"f\" }",
         "size=6 a@0 b@1 c@1 e@2 f@5"},
        {"def d { 4 n16 \"a\" n8 \"b\" }", "size=9 a@0x4 b@8"},
        {"def d { 2 buf 3 \"a\" expr \"1\" \"e\" n8 \"b\" }", "size=7 a@0x2 e@6 b@6"},
        {"set N 3 def d { N n8 \"a\" n8 \"b\" }", "size=4 a@0x3 b@3"},
        {"def d { n8 \"a\" at . + 16 n8 \"b\" at 4 n8 \"c\" }", "size=18 a@0 b@17 c@4"},
        {"def d { n8 \"a\" align 3 n8 \"b\" align 1 ; ; n8 \"c\" }", "size=5 a@0 b@3 c@4"},
        {"def d { buf . + 2 \"a\" buf . + 2 \"b\" }", "size=6 a@0 b@2"},
        {"align { 8 def d { n8 \"a\" { n8 \"b\" } }", "size=9 a@0 b@8"},
        {"def e { n16 \"x\" } align def 4 def d { n8 \"a\" e \"b\" 2 e \"c\" }",
         "size=12 a@0 b@4 c@8x2"},
    };
    for (const auto& c : cases) {
        ParseResult r = parse_init(c.text);
        EXPECT_TRUE(r.ok) << c.text << "\n" << r.messages;
        EXPECT_EQ(layout("d"), c.layout) << c.text;
    }
}

TEST_F(Bodies, Attributes) {
    // The order inside the text matters: map m comes before the field that uses it, and d before
    // e, because both must be defined already when they are named.
    ASSERT_TRUE(
        parse_init("map m { \"on\" 1 }\n"
                   "def d {\n"
                   "  n16 dec signed be \"a\"\n"
                   "  n32 ptr node mul mult 2 mult 3 add 0x10 add . rel null seg align 4 \"p\"\n"
                   "  n8 open open open open \"o\"\n"
                   "  n8 valid \"A\" valid \"B\" \"v\"\n"
                   "  n8 width 1000 tag suppress \"w\"\n"
                   "  n8 map m \"mapped\"\n"
                   "  n8 bits 5:3 code lj glue zterm \"bits\"\n"
                   "  expr \"len * 2\" be signed \"e\"\n"
                   "  buf 4 dec zterm ptr x \"buf\"\n"
                   "  buf 4 asc \"text\"\n"
                   "}\n"
                   "def e { d hex suppress valid \"1\" \"nested\" }")
            .ok);
    Field* a = field("d", "a");
    ASSERT_NE(a, nullptr);
    // dec replaces the default hex, since a field has one display mode at a time.
    EXPECT_EQ(a->flags, attr_dec | attr_signed | attr_be);
    EXPECT_EQ(a->bits.top, 15);
    EXPECT_TRUE(a->bits.is_whole());
    EXPECT_EQ(a->element_size, 2u);
    EXPECT_EQ(a->type, ft_n16);
    Field* p = field("d", "p");
    ASSERT_NE(p, nullptr);
    // The alignment is stored as a power of two: align 4 gives code 2. The mode stays hex because
    // no other was named.
    EXPECT_EQ(p->flags, attr_hex | attr_ptr | attr_mul | attr_rel | attr_null | attr_seg |
                            with_align_code(0, 2));
    EXPECT_STREQ(p->target_name.c_str(), "node");
    // Repeated mult values multiply, 2 * 3 = 6, while repeated add values sum.
    EXPECT_EQ(p->mult, 6u);
    EXPECT_EQ(p->add, 0x10u + 2u); // dot is the field's offset
    // Four opens are written, but the level stops at 3.
    EXPECT_EQ(field("d", "o")->detail, 3);
    // Each valid condition is put in parentheses before joining, so operators inside one cannot
    // bind to the other.
    EXPECT_STREQ(field("d", "v")->valid_text.c_str(), "( A ) && ( B )");
    EXPECT_TRUE(field("d", "v")->flags & attr_valid);
    // Widths are capped: 1000 becomes 500.
    EXPECT_EQ(field("d", "w")->width, 500);
    EXPECT_EQ(field("d", "w")->flags, attr_hex | attr_tag | attr_suppress);
    // A map counts as a display mode too, so it displaces hex.
    EXPECT_EQ(field("d", "mapped")->flags, attr_map);
    EXPECT_EQ(field("d", "mapped")->map, find_map("m"));
    Field* bits = field("d", "bits");
    EXPECT_EQ(bits->bits.ms, 5);
    EXPECT_EQ(bits->bits.ls, 3);
    EXPECT_EQ(bits->flags, attr_hex | attr_code | attr_lj | attr_zterm); // glue dropped
    Field* e = field("d", "e");
    EXPECT_EQ(e->type, ft_expr);
    EXPECT_EQ(e->flags, attr_hex | attr_signed); // expressions have no byte order
    EXPECT_STREQ(e->expr_text.c_str(), "len * 2");
    EXPECT_EQ(e->element_size, 0u);
    // An expression has a 64-bit value but no storage, hence top bit 63 beside an element size of
    // 0.
    EXPECT_EQ(e->bits.top, 63);
    // A buffer ignores dec and ptr and stays hex, but it does accept asc, as the next field shows.
    EXPECT_EQ(field("d", "buf")->flags, attr_hex | attr_zterm);
    EXPECT_EQ(field("d", "text")->flags, attr_asc);
    Field* nested = field("e", "nested");
    ASSERT_NE(nested, nullptr);
    // A field that is itself a definition drops the display mode: hex is gone, suppress and valid
    // are kept.
    EXPECT_EQ(nested->flags, attr_suppress | attr_valid);
    EXPECT_EQ(nested->def, find_def("d"));
    EXPECT_EQ(nested->element_size, find_def("d")->size);
    EXPECT_EQ(nested->parent, find_def("e"));
}

TEST_F(Bodies, DefaultsApplyUntilTheEndOfTheirBody) {
    ASSERT_TRUE(parse_init("be def d { n16 \"a\" n16 le \"b\" { dec n16 \"c\" } n16 \"e\" }\n"
                           "le def f { { signed n8 \"x\" } n8 \"y\" }")
                    .ok);
    EXPECT_EQ(field("d", "a")->flags, attr_hex | attr_be);
    // Written after the type, le belongs to b alone; the default be is back for the next field.
    EXPECT_EQ(field("d", "b")->flags, attr_hex);
    EXPECT_EQ(field("d", "c")->flags, attr_dec | attr_be);
    // The inner closing brace ends dec, so e returns to the mode that was in force before the
    // inner body.
    EXPECT_EQ(field("d", "e")->flags, attr_hex | attr_be);
    EXPECT_EQ(field("f", "x")->flags, attr_hex | attr_signed);
    EXPECT_EQ(field("f", "y")->flags, attr_hex);
    // The signed default ended with its body and the top-level le undid the earlier be, which
    // leaves hex by itself.
    EXPECT_EQ(default_flags(), attr_hex);
}

TEST_F(Bodies, FieldNamesArePadded) {
    ASSERT_TRUE(parse_init("def d { n8 \"a\" n8 \"bb\" n8 \"d\" }").ok);
    EXPECT_STREQ(find_def("d")->fields.head()->name.c_str(), "a ");
    // Lookup ignores the surrounding spaces, so callers need not know the padded width.
    EXPECT_NE(field("d", " a "), nullptr);
}

TEST_F(Bodies, AtPlacesAFieldAtASymbol) {
    ASSERT_TRUE(sym_table().add_symbol(0x4000, "sym_here"));
    // With at after the type, the string serves both as the field's name and as the symbol whose
    // address becomes its offset. The next field continues from there: 0x4000 + 1.
    ParseResult r = parse_init("def d { n8 at \"sym_here\" n8 \"next\" n8 at \"sym_missing\" }");
    EXPECT_TRUE(r.ok);
    EXPECT_EQ(r.messages, "t.ini(1:56) Warning: can't find sym_missing in symbol table\n");
    EXPECT_EQ(field("d", "sym_here")->offset, 0x4000u);
    EXPECT_EQ(field("d", "next")->offset, 0x4001u);
    // An unknown symbol is just a warning and yields the all-ones offset, unless nosym is set as
    // in the parse below.
    EXPECT_EQ(field("d", "sym_missing")->offset, ~uint64_t{0});
    ASSERT_TRUE(parse_init("set nosym 0x99 def d { n8 at \"nowhere\" }").ok);
    EXPECT_EQ(field("d", "nowhere")->offset, 0x99u);
}

TEST_F(Bodies, NocodeDefsAreListed) {
    ASSERT_TRUE(
        parse_init("def a nocode { n8 \"x\" } def b { n8 \"y\" } def c nocode { n8 \"z\" }").ok);
    // The list keeps the order of definition and leaves out b, which has no nocode.
    ListIter it(def_tables().nocode_defs);
    EXPECT_EQ(it.first_ref(), find_def("a"));
    EXPECT_EQ(it.next_ref(), find_def("c"));
    EXPECT_EQ(it.next_ref(), nullptr);
}

TEST_F(Bodies, Diagnostics) {
    // A position is the last character of the symbol being looked at, often the one after the
    // culprit: for an unknown node the message points to the end of "x", column 16, because the
    // type was checked after reading on. Order matters as well: align is accepted only once ptr
    // has been read.
    struct {
        const char* text;
        const char* messages;
    } cases[] = {
        {"def d { }", ""},
        {"def d { \"x\" }", "t.ini(1:11) Error: Expected datatype, found \"x\"\n"},
        {"def d { n8 }", "t.ini(1:12) Error: Expected string, hexstring, id2str(id) or "
                         "expr2str(id), found }\n"},
        {"def d { node \"x\" }", "t.ini(1:16) Error: node is not a previously defined def\n"},
        {"def d { d \"self\" }", "t.ini(1:16) Error: d is not a previously defined def\n"},
        {"def d { n8 map nomap \"x\" }",
         "t.ini(1:24) Error: nomap is not a previously defined map\n"},
        {"def d { n8 align 4 ptr x \"x\" }",
         "t.ini(1:18) Error: only numeric pointer fields have alignments\n"},
        {"def d { buf 2 ptr x align 4 \"x\" }",
         "t.ini(1:27) Error: only numeric pointer fields have alignments\n"},
        {"def d { n8 ptr x align 3 \"x\" }",
         "t.ini(1:28) Error: only alignments of 1, 2, 4, 8, 16, 32 or 64 supported\n"},
        {"def d { n8 align 0 \"x\" }",
         "t.ini(1:18) Error: only numeric pointer fields have alignments\n"},
        {"def d { align 0 n8 \"x\" }", "t.ini(1:18) Error: strange alignment\n"},
        {"def d { n8 bits 3:5 \"x\" }", "t.ini(1:23) Error: bad ms:ls bit range\n"},
        {"def d { n8 bits 8:0 \"x\" }", "t.ini(1:18) Error: bad ms bit value\n"},
        {"def d { n8 bits 3 \"x\" }", "t.ini(1:21) Error: Expected :, found \"x\"\n"},
        {"def d { n8 \"x\"", "t.ini(1:15) Error: Expected datatype, found end of file/input\n"},
        {"def d { 2 expr \"1\" \"e\" }", "t.ini(1:22) Warning: count of expressions should be 1\n"},
        {"def d { n8 lj glue \"x\" }",
         "t.ini(1:22) Warning: lj and glue shouldn't be used together\n"},
        {"def d union x", "t.ini(1:13) Error: Expected {, found x\n"},
    };
    for (const auto& c : cases) {
        ParseResult r = parse_init(c.text);
        // Warnings leave the parse successful, so the expected outcome is derived from the message
        // text.
        bool has_error = std::string(c.messages).find("Error") != std::string::npos;
        EXPECT_EQ(r.ok, !has_error) << c.text;
        EXPECT_EQ(r.messages, c.messages) << c.text;
    }
    EXPECT_FALSE(parse_init("def d { n8 \"a\" x }").ok);
    EXPECT_EQ(find_def("d"), nullptr); // a failed def is never added
}

TEST_F(Bodies, DeepNestingFailsCleanly) {
    std::string deep = "def d\n";
    for (int i = 0; i < 100000; ++i) deep += i % 100 == 99 ? "{\n" : "{";
    ParseResult r = parse_init(deep);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.messages, "t.ini(4:2) Error: struct or union bodies nested too deeply\n");
    std::string ok_depth = "def d ";
    for (int i = 0; i < 200; ++i) ok_depth += "{";
    ok_depth += "n8 \"x\"";
    for (int i = 0; i < 200; ++i) ok_depth += "}";
    EXPECT_TRUE(parse_init(ok_depth).ok);
}

// The keywords of attribute statements act alike at the top level, as body
// members and after a field's type; the other attributes belong to a field.
TEST_F(Bodies, AttributeKeywordsAgreeEverywhere) {
    // These switch on what the negative keywords clear, so that words such as unsigned or abs have
    // an effect to compare. lj and glue are left out because a field with both would lose glue.
    const std::string before = "signed be rel mul null seg code zterm ";
    for (const char* word :
         {"asc",    "ebc",    "bin",      "oct",    "dec",    "hex",   "time",
          "sym",    "signed", "unsigned", "be",     "le",     "rel",   "abs",
          "mul",    "nomul",  "null",     "nonull", "seg",    "noseg", "code",
          "nocode", "lj",     "nolj",     "glue",   "noglue", "zterm", "nozterm"}) {
        ASSERT_TRUE(parse_init(before + word).ok) << word;
        // The result of the top-level parse is the reference for the other two places and has to
        // be saved before the next parse_init.
        uint32_t expected = default_flags();
        ASSERT_TRUE(parse_init("def d { " + before + word + " n8 \"x\" }").ok) << word;
        EXPECT_EQ(field("d", "x")->flags, expected) << word;
        ASSERT_TRUE(parse_init("def d { n8 " + before + word + " \"x\" }").ok) << word;
        EXPECT_EQ(field("d", "x")->flags, expected) << word;
    }
    for (const char* word :
         {"ptr", "add", "mult", "open", "suppress", "tag", "valid", "width", "bits"}) {
        // The message must end with the word itself, which shows that it was refused as a keyword
        // and not at some later symbol.
        std::string found = std::string("found ") + word + "\n";
        for (std::string text : {std::string(word), "def d { " + std::string(word) + " }"}) {
            ParseResult r = parse_init(text);
            EXPECT_FALSE(r.ok) << text;
            EXPECT_NE(r.messages.find(found), std::string::npos) << text << "\n" << r.messages;
        }
    }
}
