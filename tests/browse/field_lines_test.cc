// The text of field lines: columns, names, and the value with its
// suppression and validity marks, or the declaration at detail 0.

#include "browse_fixture.h"

#include "browse/line_datum_fl_elem.h"
#include "browse/line_datum_fl_lelem.h"
#include "browse/line_datum_fl_member.h"

namespace {

// One instance of d lies at 0x1000: len is 3, flag is 0x7f and pair is 1, 2. The validity check of
// flag depends on len, so moving the base changes its mark as well as its value.
class FieldLinesTest : public BrowseTest {
  protected:
    void SetUp() override {
        BrowseTest::SetUp();
        parse(
            R"(def d { n16 dec "len"; n8 hex valid "len == 3" "flag"; 2 n8 dec suppress "pair"; })");
        place(0x1000, {3, 0, 0x7f, 1, 2});
    }
    static std::string member(const char* name, uint64_t base = 0x1000) {
        Field* f = field("d", name);
        return LineDatumFlMember(base + f->offset, base, f).text().c_str();
    }
};

TEST_F(FieldLinesTest, MemberLinesShowNameAndValue) {
    EXPECT_EQ(member("len"), "len  : 3");
    settings().show_addresses = settings().show_offsets = settings().show_lengths = true;
    settings().show_indices = true; // member lines have no index column
    // The address column is base plus offset: 0x1000 + 2, behind the two bytes of len.
    EXPECT_EQ(member("flag"), "0x00001002 : +0x00000002 : L 0x00000001 : flag : ++ 0x7f");
    EXPECT_EQ(member("pair"), "0x00001003 : +0x00000003 : L 0x00000002 : pair : ( 2 n8 dec )");
}

TEST_F(FieldLinesTest, MarksAndDetailFollowTheField) {
    Field* flag = field("d", "flag");
    Field* pair = field("d", "pair");
    // From 0x1001, len covers the bytes 00 7f and flag the 01 at 0x1003, so the check fails. At
    // 0x2000 nothing can be read, which also counts as failed.
    EXPECT_EQ(member("flag", 0x1001), "flag : -- 0x01"); // len reads 0x7f00 there
    EXPECT_EQ(member("flag", 0x2000), "flag : -- ???");
    flag->flags &= ~attr_valid; // the text stays, the check is off
    EXPECT_EQ(member("flag"), "flag : 0x7f");
    flag->detail = 0;
    EXPECT_EQ(member("flag"), "flag : n8 hex valid \"len == 3\"");
    // At its starting detail the array showed only its declaration; at 2 it lists its elements.
    pair->detail = 2;
    EXPECT_EQ(member("pair"), "pair : ( [1,2] )");
    pair->flags &= ~attr_suppress;
    EXPECT_EQ(member("pair"), "pair : [1,2]");
}

TEST_F(FieldLinesTest, ElementAndListLinesHaveTheirOwnColumns) {
    Field* len = field("d", "len");
    settings().show_offsets = settings().show_lengths = true;
    LineDatumFlElem elem(0x1000, 0x1000, 3, len);
    // The offset column comes from the index, 3 * 2 bytes = 6, while the value is read at the
    // given address. List lines leave that column out even with show_offsets on.
    EXPECT_EQ(std::string(elem.text().c_str()), "+0x00000006 : L 0x00000002 : [0x003] : 3");
    LineDatumFlLelem lelem(0x1000, 3, len);
    EXPECT_EQ(std::string(lelem.text().c_str()), "L 0x00000002 : [0x003] : 3");
    settings().show_indices = false;
    EXPECT_EQ(std::string(lelem.text().c_str()), "L 0x00000002 : 3");
}

TEST_F(FieldLinesTest, CopiesAndStepsKeepTheFieldShared) {
    Field* len = field("d", "len");
    LineDatumFlElem elem(0x1000, 0x1000, 1, len, 1);
    // The clone is a separate object that the test must delete. It shares the Field pointer but
    // has its own address, so shifting it leaves elem in place.
    Line* copy = elem.clone();
    auto* e = dynamic_cast<LineDatumFlElem*>(copy);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->field, len);
    EXPECT_EQ(e->index, 1u);
    EXPECT_EQ(e->tagged, 1);
    e->shift_address(2);
    EXPECT_EQ(e->address, 0x1002u);
    EXPECT_EQ(elem.address, 0x1000u);
    delete copy;
}

} // namespace
