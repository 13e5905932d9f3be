// Keys on fields of layouts that follow the data: edits that move the
// later fields, absent fields, and byte orders chosen by the instance.

#include "keys_fixture.h"

#include "browse/panel_data_elems.h"
#include "browse/panel_data_lines.h"
#include "browse/panel_data_map.h"
#include "browse/panel_data_members.h"
#include "tui/key_codes.h"

namespace {

using Bytes = std::vector<uint8_t>;
using Lines = std::vector<std::string>;

class LayoutKeysTest : public KeysTest {
  protected:
    // The key given to the panel with line `index` current, typed answers
    // first.
    int32_t press(Panel& p, int index, int key, const std::string& typed = "") {
        p.set_current(index, 20);
        type(typed);
        return p.handle_key(key);
    }
};

TEST_F(LayoutKeysTest, EditingACountMovesTheLaterFieldsAtTheNextRedraw) {
    parse(R"(def t { n8 dec "n"; n8 count "n" dec open "arr"; n16 hex "after"; })");
    MemSectionFile& file = place_file(0x1000, {2, 10, 20, 0x34, 0x12, 0x56, 0x78});
    PanelDataMembers p(0x1000, def("t"));
    settings().show_addresses = settings().show_lengths = true;
    EXPECT_EQ(texts(p), (Lines{"0x00001000 : L 0x00000001 : n     : 2",
                               "0x00001001 : L 0x00000002 : arr   : [10,20]",
                               "0x00001003 : L 0x00000002 : after : 0x1234"}));
    // The elements panel opened now keeps the instance it was opened on.
    ASSERT_EQ(press(p, 1, key_enter), 1);
    PanelDataElems* before = last_opened<PanelDataElems>();
    ASSERT_NE(before, nullptr);
    const struct {
        const char* answer;
        Lines lines;
    } edits[] = {
        {"3\r",
         {"0x00001000 : L 0x00000001 : n     : 3", "0x00001001 : L 0x00000003 : arr   : [10,20,52]",
          "0x00001004 : L 0x00000002 : after : 0x5612"}},
        {". - 2\r",
         {"0x00001000 : L 0x00000001 : n     : 1", "0x00001001 : L 0x00000001 : arr   : [10]",
          "0x00001002 : L 0x00000002 : after : 0x3414"}},
        {"0\r",
         {"0x00001000 : L 0x00000001 : n     : 0", "0x00001001 : L 0x00000000 : arr   : []",
          "0x00001001 : L 0x00000002 : after : 0x140a"}},
    };
    for (const auto& e : edits) {
        EXPECT_EQ(press(p, 0, '=', e.answer), 1);
        EXPECT_EQ(status(), "applied changes");
        EXPECT_EQ(texts(p), e.lines) << e.answer;
    }
    EXPECT_EQ(texts(*before).size(), 2u);
    ASSERT_TRUE(file.save());
    EXPECT_EQ(file_bytes(file.path)[0], 0);
}

TEST_F(LayoutKeysTest, DataKeysOnAnAbsentFieldSayItIsAbsent) {
    parse(R"(def a { n8 dec "flag"; n16 if "flag" hex code ptr a "opt"; )"
          R"(2 n8 if "flag" dec "arr"; buf 2 if "flag" asc "b"; n8 dec "after"; })");
    MemSectionFile& file = place_file(0x100, {0, 0x12, 0x34, 0x56});
    PanelDataMembers p(0x100, def("a"));
    EXPECT_EQ(texts(p), (Lines{"flag  : 0", "opt   : absent", "arr   : absent", "b     : absent",
                               "after : 18"}));
    const int data_keys[] = {'=', '*',        't',       'Z',  'E', key_delete,
                             127, key_insert, key_enter, '\n', 'c', 'M'};
    for (int line = 1; line <= 3; ++line) {
        for (int key : data_keys) {
            EXPECT_EQ(press(p, line, key, key == '=' ? "7\r" : ""), 1) << line << " " << key;
            EXPECT_EQ(status(), "the field is absent") << line << " " << key;
        }
    }
    EXPECT_TRUE(opened().empty());
    EXPECT_FALSE(file.is_modified());
    // The display keys still act on the Field.
    Field* opt = field("a", "opt");
    const struct {
        int key;
        const char* message;
        const char* text;
    } display[] = {
        {'+', "more detail", "opt   : absent"},
        {'-', "less detail", "opt   : absent"},
        {'-', "less detail", "opt   : n16 hex ptr a code if \"flag\""},
        {'+', "more detail", "opt   : absent"},
        {'d', "display number in decimal", "opt   : absent"},
        {'h', "display number in hex", "opt   : absent"},
        {key_alt_letter('S'), "suppressed", "opt   : ( absent )"},
        {key_alt_letter('S'), "no longer suppressed", "opt   : absent"},
    };
    for (const auto& d : display) {
        EXPECT_EQ(press(p, 1, d.key), 1) << d.key;
        EXPECT_EQ(status(), d.message) << d.key;
        EXPECT_EQ(texts(p)[1], d.text) << d.key;
    }
    EXPECT_EQ(opt->detail, 1u);
    EXPECT_EQ(opt->flags & attr_display_modes, attr_hex);
    // Present again once the flag is set: the keys reach the data.
    EXPECT_EQ(press(p, 0, '=', "1\r"), 1);
    EXPECT_EQ(texts(p)[1], "opt   : 0x3412->a");
    EXPECT_EQ(press(p, 2, 't'), 1);
    ASSERT_NE(last_opened<PanelDataLines>(), nullptr);
    EXPECT_EQ(last_opened<PanelDataLines>()->address, 0x103u);
}

TEST_F(LayoutKeysTest, ByteOrderFromTheDataIsNotTheFieldsToChange) {
    // The first byte chooses big-endian; `own` is declared le and is
    // overridden too; n8 fields have no byte order to change.
    parse(R"(def h be "[n8 .]" { n8 dec "big"; n16 hex "v"; 2 n16 hex open "arr"; )"
          R"(n16 le hex "own"; })"
          "\n"
          R"(def l le "[n8 .]" { n8 dec "little"; n16 be hex "v"; })");
    MemSectionFile& file =
        place_file(0x100, {1, 0x12, 0x34, 0x56, 0x78, 0x9a, 0xbc, 0xde, 0xf0, 0, 0x12, 0x34});
    PanelDataMembers big(0x100, def("h"));
    const Lines big_lines{"big : 1", "v   : 0x1234", "arr : [0x5678,0x9abc]", "own : 0xdef0"};
    EXPECT_EQ(texts(big), big_lines);
    const uint32_t v_flags = field("h", "v")->flags;
    for (int key : {'g', 'l'}) {
        EXPECT_EQ(press(big, 1, key), 1);
        EXPECT_EQ(status(), "the def takes its byte order from its data");
    }
    EXPECT_EQ(field("h", "v")->flags, v_flags);
    EXPECT_EQ(texts(big), big_lines);
    EXPECT_EQ(press(big, 0, 'g'), 0);

    // The elements read, and take g/l, as their instance does.
    ASSERT_EQ(press(big, 2, key_enter), 1);
    PanelDataElems* elems = last_opened<PanelDataElems>();
    ASSERT_NE(elems, nullptr);
    EXPECT_EQ(texts(*elems), (Lines{"[0x000] : 0x5678", "[0x001] : 0x9abc"}));
    EXPECT_EQ(press(*elems, 1, 'l'), 1);
    EXPECT_EQ(status(), "the def takes its byte order from its data");
    EXPECT_EQ(texts(*elems), (Lines{"[0x000] : 0x5678", "[0x001] : 0x9abc"}));

    // Stepped onto an instance whose first byte is 0: little-endian.
    press(big, 0, '.', "0x109\r");
    EXPECT_EQ(texts(big)[1], "v   : 0x3412");
    // An edit is stored in the instance's order.
    EXPECT_EQ(press(big, 1, '=', "0xabcd\r"), 1);
    EXPECT_EQ(status(), "applied changes");
    EXPECT_EQ(texts(big)[1], "v   : 0xabcd");
    ASSERT_TRUE(file.save());
    const Bytes saved = file_bytes(file.path);
    EXPECT_EQ(Bytes(saved.begin() + 9, saved.end()), (Bytes{0, 0xcd, 0xab}));

    // The maplets test the value as the instance reads it (0x109 was
    // just written).
    parse(R"(map m { "BE" 0x1234 : 0xffff "LE" 0xabcd : 0xffff })"
          "\n"
          R"(def mapped be "[n8 .]" { n8 "big"; n16 map m "f"; })");
    PanelDataMembers m(0x100, def("mapped"));
    const Lines maplets[] = {{"BE : 1", "LE : 0"}, {"BE : 0", "LE : 1"}};
    for (const Lines& expected : maplets) {
        EXPECT_EQ(press(m, 1, 'M'), 1);
        ASSERT_NE(last_opened<PanelDataMap>(), nullptr);
        EXPECT_EQ(texts(*last_opened<PanelDataMap>()), expected);
        m.step(9);
    }

    // le with a non-zero text: little-endian, whatever the field says.
    PanelDataMembers little(0x100, def("l"));
    EXPECT_EQ(texts(little)[1], "v      : 0x3412");
    little.step(9);
    EXPECT_EQ(texts(little)[1], "v      : 0xcdab");
}

} // namespace
