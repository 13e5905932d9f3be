/*
 * Exercises the tables of defs, fields, maps, constants and macros directly, without parsing any
 * text. Objects are built by hand, entered with the add functions and looked up again by name.
 * Field and maplet names are compared without their outer spaces, def names exactly. The tables
 * are global, so the fixture resets them before and after each test.
 */
#include <gtest/gtest.h>

#include "base/process_state.h"
#include "defs/model.h"

namespace {

Field* named_field(const char* name) {
    auto* f = new Field();
    f->name = name;
    return f;
}

class Model : public ::testing::Test {
  protected:
    void SetUp() override { reset_process_state(); }
    void TearDown() override { reset_process_state(); }
};

} // namespace

// Only spaces at the two ends are ignored. Case, inner spaces and a trailing tab all count, and a
// name of nothing but spaces equals the empty one.
TEST_F(Model, NamesMatchIgnoringOuterSpaces) {
    struct {
        const char* a;
        const char* b;
        bool match;
    } cases[] = {
        {"len", "len", true},   {" len", "len  ", true}, {"len", "Len", false},
        {"a b", "a  b", false}, {"   ", "", true},       {"x\t", "x", false},
        {"", "", true},         {"ab", "a", false},
    };
    for (const auto& c : cases) EXPECT_EQ(names_match(c.a, c.b), c.match) << c.a << "|" << c.b;
}

TEST_F(Model, FieldNamesWidenAndStillMatch) {
    auto* d = new Defn("d");
    add_field(d, named_field("a"));
    add_field(d, named_field("bb"));
    add_field(d, named_field("d"));
    // Names are padded to the longest in the def: bb has two characters, so a and d get one space
    // each. Lookups must still work with the unpadded name.
    widen_field_names(d);
    add_def(d);
    EXPECT_STREQ(d->fields.head()->name.c_str(), "a ");
    EXPECT_STREQ(d->fields.tail()->name.c_str(), "d ");
    EXPECT_EQ(d->fields.head()->parent, d);
    EXPECT_EQ(find_field(d, "a"), d->fields.head());
    EXPECT_EQ(find_field(d, " a"), d->fields.head());
    EXPECT_EQ(find_field(d, "a   "), d->fields.head());
    EXPECT_EQ(find_field(d, ""), nullptr);
    // Whole names only: no prefix, no longer text, inner spaces kept.
    EXPECT_EQ(find_field(d, "b"), nullptr);
    EXPECT_EQ(find_field(d, "bbb"), nullptr);
    EXPECT_EQ(find_field(d, "bb"), d->fields.nth(1));
    add_field(d, named_field(" x y "));
    EXPECT_EQ(find_field(d, "x y"), d->fields.tail());
    EXPECT_EQ(find_field(d, "x  y"), nullptr);
    EXPECT_EQ(find_field(d, "x"), nullptr);
    add_field(d, named_field("   "));
    // The empty name found nothing before; it matches now because a name of three spaces has no
    // text left once they are ignored.
    EXPECT_EQ(find_field(d, ""), d->fields.tail());
}

// With two fields of one name there is no right answer, so the lookup gives null rather than the
// first. This def never enters the tables and can live on the stack.
TEST_F(Model, DuplicateFieldNamesAreNotFound) {
    Defn d("d");
    add_field(&d, named_field("x"));
    add_field(&d, named_field("x"));
    EXPECT_EQ(find_field(&d, "x"), nullptr);
}

TEST_F(Model, DefsAreFoundExactlyAndShareBuckets) {
    add_def(new Defn("Node"));
    add_def(new Defn("A"));
    add_def(new Defn("a"));
    // Names that differ in case or length can fall into one bucket, so a lookup has to compare the
    // whole name after choosing the bucket.
    EXPECT_EQ(name_bucket("A"), name_bucket("a"));
    EXPECT_EQ(name_bucket("a"), name_bucket("a1"));
    EXPECT_EQ(name_bucket(""), 0);
    EXPECT_NE(find_def("Node"), nullptr);
    EXPECT_EQ(find_def("node"), nullptr);
    EXPECT_EQ(find_def("Node "), nullptr);
    ASSERT_NE(find_def("A"), nullptr);
    ASSERT_NE(find_def("a"), nullptr);
    EXPECT_STREQ(find_def("a")->name.c_str(), "a");
    EXPECT_STREQ(find_def("A")->name.c_str(), "A");
}

TEST_F(Model, MapletsAnywhereMustBeUnique) {
    auto* m1 = new Map("m1");
    m1->maplets.append(new Maplet("ON", 1, ~uint64_t{0}, 0));
    add_map(m1);
    uint64_t v = 0;
    EXPECT_TRUE(find_maplet_anywhere("ON", v));
    EXPECT_EQ(v, 1u);
    EXPECT_EQ(find_map("m1"), m1);
    EXPECT_EQ(find_map("m2"), nullptr);
    auto* m2 = new Map("m2");
    m2->maplets.append(new Maplet("ON ", 1, ~uint64_t{0}, 0));
    add_map(m2);
    // The spaces after ON in m2 are ignored, so the name now exists in two maps and the search
    // fails, although both hold the value 1. A search within one map still succeeds.
    EXPECT_FALSE(find_maplet_anywhere("ON", v));
    EXPECT_NE(find_maplet(m2, "ON"), nullptr);
}

// After a removal the name is free again, and a lookup must reach the new constant, not a trace of
// the old one.
TEST_F(Model, ReplacedConstantIsFound) {
    add_var(new Var("x", 1));
    remove_var(find_var("x"));
    EXPECT_EQ(find_var("x"), nullptr);
    add_var(new Var("x", 2));
    ASSERT_NE(find_var("x"), nullptr);
    EXPECT_EQ(find_var("x")->value, 2u);
}

TEST_F(Model, ResetRestoresTheDefaults) {
    default_flags() = attr_dec | attr_be;
    add_macro(new Macro("m"));
    auto* d = new Defn("n");
    add_def(d);
    // The def is listed a second time here, and the reset has to empty this list along with the
    // tables.
    add_nocode_def(d);
    reset_def_tables();
    EXPECT_EQ(default_flags(), 0x20u);
    EXPECT_EQ(find_macro("m"), nullptr);
    EXPECT_TRUE(def_tables().nocode_defs.is_empty());
}
