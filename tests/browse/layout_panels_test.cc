// Data panels over defs whose layout follows the data: members panels laid
// out again as they step, elements panels built from their instance (empty,
// records of varying size, capped, failed), and the parents panel.

#include "keys_fixture.h"

#include "browse/line_datum_fl_member.h"
#include "browse/panel_data_elems.h"
#include "browse/panel_data_lelems.h"
#include "browse/panel_data_lines.h"
#include "browse/panel_data_members.h"
#include "browse/panel_data_parents.h"
#include "browse/start_panel.h"
#include "tui/key_codes.h"

#include <algorithm>

namespace {

using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::string>;

class LayoutPanelsTest : public KeysTest {
  protected:
    // The key given to the panel's line `index` (its own keys when the
    // line takes none), with typed answers first.
    int32_t press(Panel& p, int index, int key, const std::string& typed = "") {
        p.set_current(index, 20);
        type(typed);
        return p.handle_key(key);
    }
    static void all_columns(bool on) {
        settings().show_addresses = settings().show_offsets = settings().show_lengths = on;
    }
};

// Two local headers of a ZIP-like archive, one after the other: names of
// 2 and 10 bytes, extras of 3 and 0 bytes, data of 2 and 1 bytes.
constexpr const char zip_defs[] =
    R"(def lh { n32 hex "sig"; n32 dec "csize"; n16 dec "name length"; n16 dec "extra length"; )"
    R"(buf "valof \"name length\"" asc "name"; buf "valof \"extra length\"" hex "extra"; )"
    R"(buf "csize" hex "data"; })";

Bytes local_header(const std::string& name, const Bytes& extra, const Bytes& data) {
    Bytes out{0x50, 0x4b, 0x03, 0x04};
    for (uint8_t b : le32(uint32_t(data.size()))) out.push_back(b);
    out.push_back(uint8_t(name.size()));
    out.push_back(0);
    out.push_back(uint8_t(extra.size()));
    out.push_back(0);
    out.insert(out.end(), name.begin(), name.end());
    out.insert(out.end(), extra.begin(), extra.end());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

TEST_F(LayoutPanelsTest, MembersPanelSteppedToTheNextEntryShowsItsOwnFields) {
    parse(zip_defs);
    Bytes bytes = local_header("ab", {1, 2, 3}, {'X', 'Y'}); // 19 bytes
    const Bytes second = local_header("longer.txt", {}, {'Z'});
    bytes.insert(bytes.end(), second.begin(), second.end());
    place(0x1000, bytes);
    all_columns(true);
    const Lines first_entry{
        "0x00001000 : +0x00000000 : L 0x00000004 : sig          : 0x04034b50",
        "0x00001004 : +0x00000004 : L 0x00000004 : csize        : 2",
        "0x00001008 : +0x00000008 : L 0x00000002 : name length  : 2",
        "0x0000100a : +0x0000000a : L 0x00000002 : extra length : 3",
        "0x0000100c : +0x0000000c : L 0x00000002 : name         : \"ab\"",
        "0x0000100e : +0x0000000e : L 0x00000003 : extra        : @010203",
        "0x00001011 : +0x00000011 : L 0x00000002 : data         : @5859",
    };
    const Lines second_entry{
        "0x00001013 : +0x00000000 : L 0x00000004 : sig          : 0x04034b50",
        "0x00001017 : +0x00000004 : L 0x00000004 : csize        : 1",
        "0x0000101b : +0x00000008 : L 0x00000002 : name length  : 10",
        "0x0000101d : +0x0000000a : L 0x00000002 : extra length : 0",
        "0x0000101f : +0x0000000c : L 0x0000000a : name         : \"longer.txt\"",
        "0x00001029 : +0x00000016 : L 0x00000000 : extra        : @",
        "0x00001029 : +0x00000016 : L 0x00000001 : data         : @5a",
    };
    settings().step_delta = 0x13;
    // Each move there, and the matching move back.
    const struct {
        int key;
        const char* typed;
        int back;
        const char* back_typed;
    } moves[] = {
        {'.', "0x1013\r", '.', "0x1000\r"}, {',', "0x13\r", ',', "-0x13\r"}, {'>', "", '<', ""}};
    for (const auto& m : moves) {
        PanelDataMembers p(0x1000, def("lh"));
        EXPECT_EQ(texts(p), first_entry);
        EXPECT_EQ(press(p, 3, m.key, m.typed), 1) << char(m.key);
        EXPECT_EQ(p.address, 0x1013u) << char(m.key);
        EXPECT_EQ(texts(p), second_entry) << char(m.key);
        EXPECT_EQ(press(p, 0, m.back, m.back_typed), 1) << char(m.back);
        EXPECT_EQ(texts(p), first_entry) << char(m.key);
    }
    // One byte at a time: every instance on the way is laid out afresh.
    PanelDataMembers p(0x1000, def("lh"));
    for (int i = 0; i < 0x13; ++i) press(p, 0, ')');
    EXPECT_EQ(texts(p), second_entry);
    for (int i = 0; i < 0x13; ++i) press(p, 0, '(');
    EXPECT_EQ(texts(p), first_entry);
    press(p, 0, '.', "0x1013\r");
    all_columns(false);
    EXPECT_EQ(texts(p)[4], "name         : \"longer.txt\"");
}

TEST_F(LayoutPanelsTest, EmptyTableShowsNoElementsAndEnterOpensIt) {
    parse(R"(def t { n8 dec "n"; n16 count "n" dec "items"; n8 dec "tail"; })");
    place(0x100, {0, 9, 1, 0, 2, 7, 0, 8, 0});
    PanelDataMembers p(0x100, def("t"));
    all_columns(true);
    EXPECT_EQ(texts(p)[1], "0x00000101 : +0x00000001 : L 0x00000000 : items : n16 dec");
    EXPECT_EQ(texts(p)[2], "0x00000101 : +0x00000001 : L 0x00000001 : tail  : 9");
    EXPECT_EQ(press(p, 1, key_enter), 1);
    auto* elems = last_opened<PanelDataElems>();
    ASSERT_NE(elems, nullptr);
    EXPECT_EQ(texts(*elems), (Lines{"no elements"}));
    EXPECT_EQ(elems->title_prefix(), "elements of items at 0x00000101");
    // Stepping the members panel onto a count of 2 gives two elements.
    press(p, 0, '>', "");
    EXPECT_EQ(p.address, 0x104u);
    ASSERT_EQ(press(p, 1, '\n'), 1);
    all_columns(false);
    EXPECT_EQ(texts(*last_opened<PanelDataElems>()), (Lines{"[0x000] : 7", "[0x001] : 8"}));
}

TEST_F(LayoutPanelsTest, ElementsOfRecordsOfVaryingSize) {
    // Records of a length byte and that many data bytes; the array ends
    // where a record begins with 0xff.
    parse(R"(def rec { n8 dec "len"; buf "len" hex "data"; })"
          "\n"
          R"(def bufd { n8 dec "total"; buf "total" rec "recs"; })"
          "\n"
          R"(def whiled { rec while "[n8 .] != 0xff" "recs"; n8 dec "after"; })"
          "\n"
          R"(def counted { n8 dec "n"; rec count "n / 2" "recs"; n8 dec "after"; })");
    place(0x200, {6, 2, 0xaa, 0xbb, 0, 1, 0xcc, 0xff, 0x77});
    const Lines records{
        "0x00000201 : +0x00000000 : L 0x00000003 : [0x000] : {2,@aabb}",
        "0x00000204 : +0x00000003 : L 0x00000001 : [0x001] : {0,@}",
        "0x00000205 : +0x00000004 : L 0x00000002 : [0x002] : {1,@cc}",
    };
    all_columns(true);
    const struct {
        const char* def;
        uint64_t at;
        Lines lines;
    } cases[] = {
        {"bufd", 0x200, records},
        {"whiled", 0x201, records},
        {"counted", 0x200, records},
    };
    for (const auto& c : cases) {
        std::unique_ptr<PanelData> p(make_start_panel(def(c.def), c.at, field(c.def, "recs"), 1));
        EXPECT_EQ(texts(*p), c.lines) << c.def;
    }
    // The field after the array lies where its last element ends.
    PanelDataMembers w(0x201, def("whiled"));
    EXPECT_EQ(texts(w)[1], "0x00000207 : +0x00000006 : L 0x00000001 : after : 255");
    PanelDataMembers c(0x200, def("counted"));
    EXPECT_EQ(texts(c)[2], "0x00000207 : +0x00000007 : L 0x00000001 : after : 255");
}

TEST_F(LayoutPanelsTest, RecordsOfSizeZeroMaxLinesAndTheWalkCap) {
    // A record of size 0 (an empty buffer) ends the elements with a note.
    parse(R"(def empty { buf "0" "nothing"; })"
          "\n"
          R"(def zeros { empty while "1" "recs"; n8 dec "after"; })"
          "\n"
          R"(def zbuf { buf 4 empty "recs"; n8 dec "after"; })"
          "\n"
          R"(def one { n8 dec "v"; buf "0" "pad"; })"
          "\n"
          R"(def ones { one while "[n8 .]" "recs"; n8 dec "after"; })"
          "\n"
          R"(def capped { n8 while "1" dec "recs"; n8 dec "after"; })");
    Bytes bytes(70000, 5);
    bytes[400] = 0;
    place(0, bytes);
    for (const char* d : {"zeros", "zbuf"}) {
        std::unique_ptr<PanelData> p(make_start_panel(def(d), 0x10, field(d, "recs"), 0));
        EXPECT_EQ(texts(*p), (Lines{"a record of size 0 ends the elements"})) << d;
    }
    PanelDataMembers z(0x10, def("zbuf"));
    EXPECT_EQ(texts(z)[1], "after : 5"); // buf N D always takes N bytes
    // 400 records laid out, max_lines shown.
    settings().max_lines = 300;
    std::unique_ptr<PanelData> p(make_start_panel(def("ones"), 0, field("ones", "recs"), 0));
    ASSERT_EQ(p->lines.count(), 301);
    EXPECT_EQ(texts(*p)[299], "[0x12b] : one");
    EXPECT_EQ(texts(*p)[300], "... more");
    PanelDataMembers o(0, def("ones"));
    settings().show_addresses = true;
    EXPECT_EQ(texts(o)[1], "0x00000190 : after : 0");
    // 65,536 elements walked, and no more: what follows can't be placed.
    settings().show_addresses = false;
    settings().max_lines = 65536;
    p.reset(make_start_panel(def("capped"), 0x1000, field("capped", "recs"), 0));
    ASSERT_EQ(p->lines.count(), 65537);
    EXPECT_EQ(texts(*p)[65535], "[0xffff] : 5");
    EXPECT_EQ(texts(*p)[65536], "... more");
    PanelDataMembers m(0x1000, def("capped"));
    EXPECT_EQ(texts(m)[1], "after : ???");
}

TEST_F(LayoutPanelsTest, ElementsPastTheDataOrFailedShowQuestionMarks) {
    parse(R"(def rec { n8 dec "len"; buf "len" "data"; })"
          "\n"
          R"(def d { n32 dec "n"; n8 count "n" dec "bytes"; rec count "n" "recs"; })"
          "\n"
          R"(def bad { n8 dec "n"; n8 count "nosuch" dec "bytes"; n8 dec "after"; })");
    place(0x300, {0xff, 0xff, 0xff, 0xff, 1, 2});
    settings().max_lines = 256;
    std::unique_ptr<PanelData> p(make_start_panel(def("d"), 0x300, field("d", "bytes"), 0));
    ASSERT_EQ(p->lines.count(), 257);
    EXPECT_EQ(texts(*p)[1], "[0x01] : 2");
    EXPECT_EQ(texts(*p)[2], "[0x02] : ???");
    EXPECT_EQ(texts(*p)[256], "... more");
    // The records run into bytes that can't be read: a record's length
    // can't be read there, and the panel ends with a note saying so.
    p.reset(make_start_panel(def("d"), 0x300, field("d", "recs"), 1));
    ASSERT_FALSE(p->lines.is_empty());
    EXPECT_EQ(texts(*p).back().substr(0, 4), "??? ");

    // A field after the failing one was never reached: its fixed place.
    PanelDataMembers b(0x300, def("bad"));
    all_columns(true);
    EXPECT_EQ(texts(b), (Lines{"0x00000300 : +0x00000000 : L 0x00000001 : n     : 255",
                               "0x00000301 : +0x00000001 : L 0x00000000 : bytes : ???",
                               "0x00000301 : +0x00000001 : L 0x00000000 : after : ???"}));
    EXPECT_EQ(press(b, 1, key_enter), 1);
    EXPECT_EQ(status(), "the field can't be laid out");
    // A byte order that can't be read fails every field.
    parse(R"(def ordered be "[n8 .]" { n8 dec "a"; n16 hex "b"; })");
    PanelDataMembers o(0x8000, def("ordered"));
    EXPECT_EQ(texts(o), (Lines{"0x00008000 : +0x00000000 : L 0x00000000 : a : ???",
                               "0x00008001 : +0x00000001 : L 0x00000000 : b : ???"}));
}

TEST_F(LayoutPanelsTest, ParentsLeaveOutFieldsWhoseOffsetFollowsTheData) {
    parse(R"(def inner { n8 dec "x"; })"
          "\n"
          R"(def rec { n8 dec "len"; buf "len" "data"; })"
          "\n"
          R"(def ordered be "[n8 .]" { n16 hex "v"; })"
          "\n"
          R"(def fixed { n16 "a"; inner "in"; })"
          "\n"
          R"(def moving { n8 dec "n"; n8 count "n" "pad"; inner "in"; })"
          "\n"
          R"(def placed { n8 dec "n"; inner addr "0x500" "in"; n8 "b"; })"
          "\n"
          R"(def varying { n8 dec "n"; inner "in"; buf "n" "tail"; })"
          "\n"
          // Fixed offsets after fields that follow the data: buf N D
          // always takes N bytes, a byte order leaves the size alone, and
          // a field placed by an address takes no space.
          R"(def afterrecs { buf 4 rec "recs"; inner "in"; })"
          "\n"
          R"(def afterorder { ordered "o"; inner "in"; })"
          "\n"
          R"(def afteraddr { n8 addr "0x10" "far"; inner "in"; })");
    place(0xf0, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 9, 1, 2, 3});
    PanelDataMembers m(0x100, def("inner"));
    EXPECT_EQ(press(m, 0, key_alt_letter('P')), 1);
    auto* parents = last_opened<PanelDataParents>();
    ASSERT_NE(parents, nullptr);
    settings().show_offsets = settings().show_lengths = true;
    Lines got = texts(*parents);
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[5], "... 2 containing fields whose offset follows the data left out");
    got.pop_back();
    std::sort(got.begin(), got.end()); // they come in the order of the def table
    EXPECT_EQ(got, (Lines{"+0x00000000 : L 0x00000001 : in                   : afteraddr",
                          "-0x00000001 : L 0x00000005 : in                   : varying",
                          "-0x00000002 : L 0x00000003 : in                   : afterorder",
                          "-0x00000002 : L 0x00000003 : in                   : fixed",
                          "-0x00000004 : L 0x00000005 : in                   : afterrecs"}));
}

TEST_F(LayoutPanelsTest, ListOfInstancesOfVaryingSize) {
    parse(R"(def node { n8 dec "len"; buf "len" asc "name"; n16 hex ptr node "next"; })");
    place(0x200, {2, 'a', 'b', 0x10, 0x02});
    place(0x210, {3, 'c', 'd', 'e', 0, 0});
    settings().show_addresses = settings().show_lengths = true;
    PanelDataLelems l(0x200, field("node", "next"), 2);
    EXPECT_EQ(texts(l), (Lines{"0x00000200 : L 0x00000005 : [0x000] : {2,\"ab\",0x0210->node}",
                               "0x00000210 : L 0x00000006 : [0x001] : {3,\"cde\",0x0000->node}",
                               "... can't follow null pointer at 0x00000214"}));
    // Each element's byte range is its own instance's.
    EXPECT_EQ(press(l, 1, 't'), 1);
    ASSERT_NE(last_opened<PanelDataLines>(), nullptr);
    EXPECT_EQ(last_opened<PanelDataLines>()->title_prefix(),
              "text length 0x00000006 at 0x00000210");
}

} // namespace
