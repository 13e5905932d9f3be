// The definition forms whose layout follows the data: their misuse, and
// count, if and while staying usable as names.

#include <gtest/gtest.h>

#include "base/process_state.h"
#include "defs_test_util.h"

namespace {

class LayoutForms : public ::testing::Test {
  protected:
    void SetUp() override { reset_process_state(); }
    void TearDown() override { reset_process_state(); }
};

// Gives null for an unknown def as well as for an unknown field, so a test can assert on one
// pointer before using it.
Field* field(const char* def_name, const char* name) {
    Defn* d = find_def(def_name);
    return d ? find_field(d, name) : nullptr;
}

// Every text breaks one rule about combining the forms. Pairs that exclude each other, such as
// count and while, are tried in both orders, because the second keyword is the one that finds the
// conflict.
TEST_F(LayoutForms, MisuseIsReported) {
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {R"(def d { 2 n8 count "1" "a"; })", "a field with a count text takes no other count"},
        {R"(def d { 3 n16 while "1" "a"; })", "a field with a count text takes no other count"},
        {R"(def d { n8 count "1" while "1" "a"; })", "count and while can't be used together"},
        {R"(def d { n8 while "1" count "1" "a"; })", "count and while can't be used together"},
        {R"(def d { n8 addr "0x10" at "a"; })", "addr and at can't be used together"},
        {R"(def d { expr "1" count "2" "e"; })", "expressions have no elements"},
        {R"(def d { expr "1" while "0" "e"; })", "expressions have no elements"},
        {R"(def d { n8 count 2 "a"; })", "Expected string"},
    };
    for (const auto& c : cases) {
        ParseResult r = parse_init(c.text);
        EXPECT_FALSE(r.ok) << c.text;
        // The message is searched for as a part of the output, so the position in front of it does
        // not matter here.
        EXPECT_NE(r.messages.find(c.message), std::string::npos) << c.text << "\n" << r.messages;
    }
}

// The words count, if and while are keywords only where a layout form can stand; elsewhere they
// name defs, constants, macros, maps and fields. The checks after the loop pick texts by index, so
// the first two entries must keep their places.
TEST_F(LayoutForms, KeywordsStayNames) {
    const char* texts[] = {
        // defs
        R"(def count { n8 "x"; } def if { n16 "y"; } def while { n8 "z"; }
           def d { count "a"; if "b"; 2 while "c"; })",
        // constants as counts, sizes and offsets
        R"(set count 3 set if 2 set while 4
           def d { count n8 "a"; buf while "b"; at if; n8 "c"; })",
        // macros
        R"(defm if 2 endm def d { if n8 "a"; })",
        // maps
        R"(map count { "one" 1 } def d { n8 map count "a"; })",
        // fields, also named in layout texts
        R"(def d { n8 "count"; n8 "if"; n8 "while"; n8 count "count" "arr";
           n8 if "if" "opt"; n8 while "while" "rep"; })",
    };
    for (const char* text : texts) {
        ParseResult r = parse_init(text);
        EXPECT_TRUE(r.ok) << text << "\n" << r.messages;
        // A text could parse and still warn, so the output has to be empty as well.
        EXPECT_EQ(r.messages, "") << text;
    }
    // Success alone does not show how the words were taken, so this text is parsed again and its
    // layout checked: count gives 3 elements, while gives a buffer of 4 bytes, and "at if" moves
    // the next field to offset 2.
    ASSERT_TRUE(parse_init(texts[1]).ok);
    ASSERT_NE(field("d", "a"), nullptr);
    EXPECT_EQ(field("d", "a")->count, 3u);
    EXPECT_EQ(field("d", "b")->element_size, 4u);
    EXPECT_EQ(field("d", "c")->offset, 2u);
    EXPECT_FALSE(find_def("d")->follows_data);
    ASSERT_TRUE(parse_init(texts[0]).ok);
    // One byte for count, two for if, and two elements of the one-byte while: 5 in all. The 2
    // before while is a plain count and does not start a repeat.
    EXPECT_EQ(find_def("d")->size, 1u + 2u + 2u);
    EXPECT_FALSE(find_def("d")->follows_data);
}

// A buf followed by a def name holds records of that def, while a buf without one stays raw bytes.
// Either kind may give its length as a number or as a text.
TEST_F(LayoutForms, BufOfADefHoldsRecords) {
    ASSERT_TRUE(parse_init(R"(def r { n8 "x"; } def d { buf 16 r "recs"; buf 16 "raw";
                              buf "n" r "more"; buf "n" "text"; n8 "end"; })")
                    .ok);
    const Field* recs = field("d", "recs");
    ASSERT_NE(recs, nullptr);
    EXPECT_EQ(recs->type, ft_def);
    EXPECT_EQ(recs->def, find_def("r"));
    ASSERT_TRUE(recs->layout && recs->layout->records);
    EXPECT_EQ(recs->layout->length, 16u);
    const Field* raw = field("d", "raw");
    EXPECT_EQ(raw->type, ft_buf);
    EXPECT_EQ(raw->element_size, 16u);
    // A raw buffer of fixed length needs no layout, as its size is already in element_size.
    EXPECT_EQ(raw->layout, nullptr);
    const Field* more = field("d", "more");
    ASSERT_TRUE(more->layout && more->layout->records);
    EXPECT_STREQ(more->layout->length_text.c_str(), "n");
    const Field* text = field("d", "text");
    EXPECT_EQ(text->type, ft_buf);
    ASSERT_TRUE(text->layout);
    // A layout is there for the length text, but without a def it has no records.
    EXPECT_EQ(text->layout->records, nullptr);
    // The fixed part: buf N D takes N, a length text nothing.
    EXPECT_EQ(field("d", "end")->offset, 32u);
    // recs and raw take 16 bytes each, more and text take none, so end lies at 32 and its single
    // byte makes 33.
    EXPECT_EQ(find_def("d")->size, 33u);
    EXPECT_TRUE(find_def("d")->follows_data);
}

} // namespace
