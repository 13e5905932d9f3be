// What each data panel builds: its lines, its notes, its title, and the
// starting panel of a session.

#include "browse_fixture.h"

#include "browse/line_datum.h"
#include "browse/panel_data_code.h"
#include "browse/panel_data_elems.h"
#include "browse/panel_data_lelems.h"
#include "browse/panel_data_lines.h"
#include "browse/panel_data_map.h"
#include "browse/panel_data_members.h"
#include "browse/panel_data_parents.h"
#include "browse/start_panel.h"
#include "sym/dis_ext.h"
#include "sym/sym_table.h"

#include <memory>

namespace {

using Lines = std::vector<std::string>;

class BuildersTest : public BrowseTest {};

TEST_F(BuildersTest, MembersInDeclarationOrderWithColumnsAndTags) {
    parse(R"(def d { n16 dec "a"; n16 hex tag "bb"; 2 n8 dec open "c"; })");
    // Numbers are little-endian: a is 3 at offset 0, bb is 4 at offset 2, and c holds the bytes 5
    // and 6 from offset 4.
    place(0x1000, {3, 0, 4, 0, 5, 6});
    PanelDataMembers p(0x1000, def("d"));
    EXPECT_EQ(texts(p), (Lines{"a  : 3", "bb : 0x0004", "c  : [5,6]"}));
    EXPECT_EQ(p.lines.nth(0)->tagged, 0);
    EXPECT_EQ(p.lines.nth(1)->tagged, 1);
    // A line makes its text when asked, not when the panel is built, so these settings change what
    // the existing panel shows.
    settings().show_addresses = settings().show_offsets = settings().show_lengths = true;
    EXPECT_EQ(texts(p)[1], "0x00001002 : +0x00000002 : L 0x00000002 : bb : 0x0004");
    EXPECT_EQ(texts(p)[2], "0x00001004 : +0x00000004 : L 0x00000002 : c  : [5,6]");
    EXPECT_EQ(p.title_prefix(), "members of d at 0x00001000");
}

TEST_F(BuildersTest, ElementsShareOneCopyOfTheFieldUpToMaxLines) {
    parse(R"(def d { n8 "pad"; 5000 n8 dec tag valid "0" "e"; })");
    place(0, std::vector<uint8_t>(6000, 7));
    Field* f = field("d", "e");
    // The instance starts at 0x10 and pad takes one byte, so the elements start at 0x11, as the
    // title shows. The 5000 elements stop at the default limit of 4096 lines, and the note about
    // more makes 4097.
    PanelDataElems p(f, fixed_place(*f, 0x10), 0x10);
    ASSERT_EQ(p.lines.count(), 4097);
    EXPECT_EQ(texts(p)[0], "[0x000] : 7");
    EXPECT_EQ(texts(p)[4095], "[0xfff] : 7");
    EXPECT_EQ(texts(p)[4096], "... more");
    // The line keeps the field's tag although the shared copy has its tag flag removed.
    EXPECT_EQ(p.lines.head()->tagged, 1);
    // The copy has a count of 1 and no check; the def's field is untouched.
    Field& copy = *p.owned_fields->head();
    EXPECT_EQ(copy.count, 1u);
    EXPECT_EQ(copy.flags & (attr_tag | attr_valid), 0u);
    EXPECT_EQ(f->count, 5000u);
    // One change to the copy reaches every element line, because they all show through it, while
    // the def's field stays decimal.
    copy.flags = with_display_mode(copy.flags, attr_hex);
    EXPECT_EQ(texts(p)[1], "[0x001] : 0x07");
    EXPECT_EQ(f->flags & attr_display_modes, attr_dec);
    settings().show_offsets = settings().show_lengths = true;
    EXPECT_EQ(texts(p)[2], "+0x00000002 : L 0x00000001 : [0x002] : 0x07");
    EXPECT_EQ(p.title_prefix(), "elements of e at 0x00000011");
}

TEST_F(BuildersTest, ElementsOfAnExprFieldStillNameTheOtherFields) {
    parse(R"(def d { n8 dec "len"; expr "len * 2" dec "total"; })");
    // total has no value of its own in memory: it is worked out from len in the same instance, 21
    // * 2 = 42. The panel's copy of the field must therefore still find the def's other fields and
    // the address 0x40.
    place(0x40, {21});
    std::unique_ptr<PanelData> p(make_start_panel(def("d"), 0x40, field("d", "total"), 0));
    EXPECT_EQ(texts(*p), (Lines{"[0x000] : 42"}));
}

TEST_F(BuildersTest, LinesEndAtLineEndsZerosAnd470Bytes) {
    place_text(0x100, "ab\r\ncd");
    PanelDataLines p(0x100, 6);
    settings().show_lengths = true;
    // CR LF counts as one line end, so the first line is 4 bytes long with both end bytes shown as
    // dots, and the second starts at cd.
    EXPECT_EQ(texts(p),
              (Lines{"L 0x00000004 : [0x000] : \"ab..\"", "L 0x00000002 : [0x001] : \"cd\""}));
    EXPECT_EQ(p.title_prefix(), "text length 0x00000006 at 0x00000100");

    std::string run(1000, 'x');
    run[999] = '\0';
    place_text(0x1000, run);
    // The 1000 readable bytes are split into 470, 470 and 60. The third line thus starts at offset
    // 940, which is 0x3ac, and holds 59 letters and the ending zero. Unreadable bytes after it add
    // no line.
    PanelDataLines q(0x1000, 2000); // runs into unreadable bytes after 1000
    ASSERT_EQ(q.lines.count(), 3);
    settings().show_lengths = false;
    settings().show_offsets = true;
    EXPECT_EQ(texts(q)[2], "+0x000003ac : [0x002] : \"" + std::string(59, 'x') + ".\"");

    // The length cuts the last line, and a line ends after a lone CR.
    place_text(0x3000, std::string("a\rb\nc\0de", 8));
    PanelDataLines r(0x3000, 7);
    settings().show_offsets = false;
    EXPECT_EQ(texts(r), (Lines{"[0x000] : \"a.\"", "[0x001] : \"b.\"", "[0x002] : \"c.\"",
                               "[0x003] : \"d\""}));
}

TEST_F(BuildersTest, LineBytesThatCannotBeReadShowQuestionMarks) {
    place_text(0x100, "abc");
    PanelDataLines p(0x100, 3);
    // The line is still 3 bytes long but now covers 0x101 to 0x103. The last byte can't be read,
    // so question marks stand in its place and the closing quote is missing.
    static_cast<LineDatum*>(p.lines.head())->shift_address(1); // now one byte past the end
    EXPECT_EQ(texts(p)[0], "[0x000] : \"bc???");
    // The limit is applied while a panel is built, so it is set before the next one. The 300
    // one-byte lines then give 256 lines and the note.
    settings().max_lines = 256;
    place(0x2000, std::vector<uint8_t>(300, '\n'));
    PanelDataLines q(0x2000, 300);
    ASSERT_EQ(q.lines.count(), 257);
    EXPECT_EQ(texts(q)[256], "... more");
}

class ListTest : public BrowseTest {
  protected:
    void SetUp() override {
        BrowseTest::SetUp();
        // Both defs have the same layout, a value at offset 0 and a link at offset 4. They differ
        // in the null attribute, which lets a link of 0 be followed as an address instead of
        // ending the list.
        parse(R"(def node { n32 dec "value"; n32 hex ptr node "next"; })"
              "\n"
              R"(def nnode { n32 dec "value"; n32 hex null ptr nnode "next"; })");
    }
    // Nodes of 8 bytes from 0x100: value i + 1, then the link.
    void nodes(std::vector<uint32_t> links) {
        std::vector<uint8_t> bytes;
        for (std::size_t i = 0; i < links.size(); ++i) {
            for (uint8_t b : le32(uint32_t(i + 1))) bytes.push_back(b);
            for (uint8_t b : le32(links[i])) bytes.push_back(b);
        }
        // Links are absolute addresses and node i is at 0x100 + 8 * i, so a link to the second
        // node is written as 0x108 and one to the third as 0x110.
        place(0x100, bytes);
    }
};

TEST_F(ListTest, EndsAtANullLink) {
    nodes({0x108, 0x110, 0});
    PanelDataLelems p(0x100, field("node", "next"), 2);
    // The node with the null link still gets its line. The note names the address of the link
    // itself: the third node is at 0x110 and its link 4 bytes later, at 0x114.
    EXPECT_EQ(texts(p), (Lines{"[0x000] : {1,0x00000108->node}", "[0x001] : {2,0x00000110->node}",
                               "[0x002] : {3,0x00000000->node}",
                               "... can't follow null pointer at 0x00000114"}));
    EXPECT_EQ(p.title_prefix(), "list of node linked by next at 0x00000100");
    settings().show_addresses = settings().show_offsets = settings().show_lengths = true;
    // List lines have no offset column, even with show_offsets on.
    EXPECT_EQ(texts(p)[1], "0x00000108 : L 0x00000008 : [0x001] : {2,0x00000110->node}");
}

TEST_F(ListTest, EndsWhereItLoopsBackAtDetailOne) {
    nodes({0x108, 0x100});
    PanelDataLelems p(0x100, field("node", "next"), 1);
    EXPECT_EQ(texts(p),
              (Lines{"[0x000] : node", "[0x001] : node", "... looped back to 0x00000100"}));
    // Starting at the second node meets the same loop from the other side: 0x108 leads to 0x100,
    // whose link returns to 0x108. The note names the address where the loop closes.
    PanelDataLelems self(0x108, field("node", "next"), 1);
    EXPECT_EQ(texts(self).back(), "... looped back to 0x00000108");
}

TEST_F(ListTest, EndsWhereALinkCannotBeRead) {
    nodes({0x200});
    PanelDataLelems p(0x100, field("node", "next"), 2);
    // The unreadable node is listed with question marks before the list ends. The note gives the
    // address of its link, 0x200 + 4.
    EXPECT_EQ(texts(p), (Lines{"[0x000] : {1,0x00000200->node}", "[0x001] : {???,???}",
                               "... can't fetch value at 0x00000204"}));
}

TEST_F(ListTest, FollowsANullLinkWithNullUntilMaxLines) {
    // The link of 0 leads to address 0, whose node leads into a chain of
    // 300 nodes, each pointing to the next: max_lines ends it.
    settings().max_lines = 256;
    std::vector<uint8_t> chain;
    for (uint32_t i = 0; i < 300; ++i) {
        for (uint8_t b : le32(i)) chain.push_back(b);
        // Each node links to the one 8 bytes further on, so no address comes twice and the loop
        // check can't end the list before the line limit does.
        for (uint8_t b : le32(8 * (i + 1) + 0x10000)) chain.push_back(b);
    }
    place(0x10000, chain);
    place(0, {9, 0, 0, 0, 0, 0, 1, 0}); // value 9, link 0x10000
    nodes({0});
    // nnode at 0x100 links with 0 to 0, which links to the chain.
    PanelDataLelems q(0x100, field("nnode", "next"), 2);
    // The nodes at 0x100 and 0 and the first 254 of the chain make 256 lines, and the note is the
    // last one.
    ASSERT_EQ(q.lines.count(), 257);
    EXPECT_EQ(texts(q)[1], "[0x01] : {9,0x00010000->nnode}");
    EXPECT_EQ(texts(q)[256], "... more");
}

TEST_F(BuildersTest, ParentsListEveryContainingField) {
    parse(R"(def inner { n8 dec "x"; })"
          "\n"
          R"(def outer { n16 "a"; inner "inside"; })"
          "\n"
          R"(def other { inner "first"; n8 "pad"; inner "second"; })"
          "\n"
          R"(def zed { n8 "z"; })");
    PanelDataParents p(0x100, def("inner"));
    // A def that contains inner twice gets a line for each field, and zed, which doesn't contain
    // it, gets none.
    EXPECT_EQ(texts(p), (Lines{"inside               : outer", "first                : other",
                               "second               : other"}));
    settings().show_addresses = settings().show_offsets = true;
    // second lies 2 bytes into other, after first and pad, so an inner at 0x100 means the
    // containing instance starts at 0xfe, with an offset of -2.
    EXPECT_EQ(texts(p)[2], "0x000000fe : -0x00000002 : second               : other");
    // More detail shows the containing instance.
    p.owned_fields->head()->detail = 3;
    settings().show_addresses = settings().show_offsets = false;
    // Placed at 0xfe, where outer would start: a reads 0x34 0x12 as 0x1234, and the inner at 0x100
    // holds 7.
    place(0xfe, {0x34, 0x12, 7});
    EXPECT_EQ(texts(p)[0], "inside               : {0x1234,{7}}");
    EXPECT_EQ(p.title_prefix(), "parents of inner at 0x00000100");
}

TEST_F(BuildersTest, MapletsAreTestedAgainstTheValue) {
    parse(R"(map perms { "READ" 1 : 1 "WRITE" 2 : 2 "EXECUTE" suppress 4 : 4 })"
          "\n"
          R"(def d { n8 map perms "p"; })");
    place(0x10, {3});
    PanelDataMap p(0x10, 0x10, ByteOrder::as_field, field("d", "p"), find_map("perms"));
    // The value 3 has bits 1 and 2 set, so READ and WRITE show 1. Bit 4 is clear, so EXECUTE shows
    // 0, and its suppressed maplet still has a line, in parentheses.
    EXPECT_EQ(texts(p), (Lines{"READ    : 1", "WRITE   : 1", "EXECUTE : ( 0 )"}));
    settings().show_addresses = true;
    // The lines made for 0x10 move along with the panel and read again at 0x11, where nothing is
    // placed.
    p.step(1); // unreadable
    EXPECT_EQ(texts(p)[0], "0x00000011 : READ    : ???");
    EXPECT_EQ(p.title_prefix(), "maplets of perms at 0x00000011");
}

// The memory-reading test disassembler: a length byte n and n - 1 more
// bytes make "db" and the bytes; length 0 decodes nothing.
bool read_for_disassembler(uint64_t address, uint8_t* out) {
    // A false result tells the disassembler that the byte is missing, which the panel reports as
    // data it can't fetch.
    return address_space().fetch_byte(address, *out);
}

class CodeTest : public BrowseTest {
  protected:
    void SetUp() override {
        BrowseTest::SetUp();
        DisExt* ext = load_disassembler("dismem", read_for_disassembler);
        // The message is empty only if loading worked. A fatal failure in SetUp also keeps the
        // test body from running.
        ASSERT_TRUE(ext->message.empty()) << ext->message.c_str();
        parse(R"(def io nocode { at 0x200 n32 hex "reg"; n8 dec "flag"; })");
    }
};

TEST_F(CodeTest, ShowsNocodeMembersThenDisassemblesUntilItStops) {
    // reg takes the first four bytes and flag the fifth. Decoding starts at 0x205: 2, 0xaa is one
    // instruction of two bytes, 1 is an instruction of a single byte, and 0 decodes nothing, which
    // ends the panel.
    place(0x200, {4, 3, 2, 1, 9, 2, 0xaa, 1, 0});
    PanelDataCode p(0x200);
    EXPECT_EQ(texts(p), (Lines{"reg  : 0x01020304", "flag : 9", "db aa <none>", "db <none>",
                               "... disassembly stops"}));
    settings().show_offsets = settings().show_lengths = true;
    EXPECT_EQ(texts(p)[2], "+0x00000005 : L 0x00000002 : db aa <none>");
    EXPECT_EQ(p.title_prefix(), "code at 0x00000200");
}

TEST_F(CodeTest, StartsInsideANocodeFieldAndEndsWhereBytesEnd) {
    place(0x200, {4, 3, 2, 1, 9, 1, 2});
    // 0x202 is in the middle of reg, yet the whole field is shown from its own start. After flag,
    // the byte 1 decodes, but the 2 asks for one more byte than there is.
    PanelDataCode p(0x202);
    EXPECT_EQ(texts(p),
              (Lines{"reg  : 0x01020304", "flag : 9", "db <none>", "... can't fetch data"}));
}

TEST_F(CodeTest, StopsAtANewSymbolAndAtMaxLines) {
    ASSERT_TRUE(sym_table().add_symbol(0x10002000, "f1"));
    ASSERT_TRUE(sym_table().add_symbol(0x10002004, "f2"));
    place(0x10002000, {2, 0, 2, 0, 2, 0});
    PanelDataCode p(0x10002000);
    // The third instruction would start at 0x10002004, where f2 begins, so the listing stops
    // before it. With the setting off it runs on through f2 until the bytes end.
    EXPECT_EQ(texts(p), (Lines{"db 00 <f1+0x0>", "db 00 <f1+0x2>", "... new symbol"}));
    settings().disasm_stop_on_symbol = false;
    PanelDataCode q(0x10002000);
    EXPECT_EQ(texts(q).back(), "... can't fetch data");

    settings().max_lines = 256;
    place(0x1000, std::vector<uint8_t>(300, 1));
    PanelDataCode r(0x1000);
    ASSERT_EQ(r.lines.count(), 257);
    EXPECT_EQ(texts(r)[256], "... more");
}

TEST_F(BuildersTest, CodeWithoutADisassemblerCannotFetch) {
    place(0x200, {1});
    PanelDataCode p(0x200);
    EXPECT_EQ(texts(p), (Lines{"... can't fetch data"}));
    // With true the panel is built without any lines, not even an ending note.
    PanelDataCode empty(0x200, true);
    EXPECT_TRUE(empty.lines.is_empty());
}

TEST_F(BuildersTest, StartPanelByField) {
    parse(
        R"(def node { n8 dec "v"; n32 hex ptr node "next"; 3 n8 dec "arr"; n32 hex ptr other "p"; })");
    // v is at 0x100, next at 0x101, arr at 0x105 and p at 0x108, all without padding.
    place(0x100, {1, 0, 0, 0, 0, 7, 8, 9, 0, 0, 0, 0});
    std::unique_ptr<PanelData> members(make_start_panel(def("node"), 0x100, nullptr, 5));
    EXPECT_NE(dynamic_cast<PanelDataMembers*>(members.get()), nullptr);
    EXPECT_EQ(field("node", "next")->detail, 1u); // untouched without a field

    // next points to its own def, which is what makes it a link, so the panel is a list and not a
    // single element.
    std::unique_ptr<PanelData> list(make_start_panel(def("node"), 0x100, field("node", "next"), 1));
    EXPECT_NE(dynamic_cast<PanelDataLelems*>(list.get()), nullptr);
    EXPECT_EQ(texts(*list), (Lines{"[0x000] : {1,0x00000000->node,3 n8 dec,0x00000000->other}",
                                   "... can't follow null pointer at 0x00000101"}));

    std::unique_ptr<PanelData> elems(make_start_panel(def("node"), 0x100, field("node", "arr"), 0));
    EXPECT_EQ(texts(*elems), (Lines{"[0x000] : 7", "[0x001] : 8", "[0x002] : 9"}));
    EXPECT_EQ(elems->address, 0x105u);

    // A pointer to another def is shown as one element.
    std::unique_ptr<PanelData> ptr(make_start_panel(def("node"), 0x100, field("node", "p"), 0));
    EXPECT_NE(dynamic_cast<PanelDataElems*>(ptr.get()), nullptr);
    EXPECT_EQ(texts(*ptr), (Lines{"[0x000] : 0x00000000->other"}));
}

TEST_F(BuildersTest, StartDetailIsCutAt64) {
    parse(R"(def d { n8 open "a"; n8 "b"; n8 ptr d "next"; })");
    // The elements panel's copy of the field, or the list's instance field,
    // carries the raised detail.
    const struct {
        const char* field;
        int start_detail;
    } cases[] = {{"a", 100}, {"b", 70000} /* no 16-bit wrap */, {"next", 100}};
    for (const auto& c : cases) {
        // No bytes are placed at 0: the panels are built all the same, and only the detail of
        // their own fields is looked at.
        std::unique_ptr<PanelData> p(
            make_start_panel(def("d"), 0, field("d", c.field), c.start_detail));
        ASSERT_NE(p->owned_fields, nullptr) << c.field;
        EXPECT_EQ(p->owned_fields->head()->detail, 64u) << c.field;
    }
}

// Every field of every def, as far as a panel could change it.
std::string model_fields() {
    std::string out;
    // All fields go into one string, so that a single comparison covers every def and a mismatch
    // prints the field that changed.
    for (ListOf<Defn>& bucket : def_tables().defs) {
        for (Defn* d : bucket) {
            for (Field* f : d->fields) {
                out += std::string(d->name.c_str()) + "." + f->name.c_str() + " " +
                       std::to_string(f->detail) + " " + std::to_string(f->flags) + " " +
                       std::to_string(f->count) + " " + std::to_string(f->width) + "\n";
            }
        }
    }
    return out;
}

TEST_F(BuildersTest, StartPanelsLeaveTheModelAsDeclared) {
    // Every session may start on the same field: the tenth panel must show
    // what the first does, and the def's own lines stay at their detail.
    parse(R"(def in { n8 dec "x"; } def rec { n8 dec "a"; in "i"; })"
          "\n"
          R"(def node { n8 dec "v"; n8 hex ptr node "next"; 2 rec open "r"; })");
    place(0x10, {1, 0x13, 2, 3, 4, 5, 0});
    const std::string declared = model_fields();
    for (const char* name : {"next", "r"}) {
        std::unique_ptr<PanelData> first(
            make_start_panel(def("node"), 0x10, field("node", name), 2));
        // All nine panels stay alive beside the first, so a field shared between them would show
        // up as a difference in their texts.
        std::vector<std::unique_ptr<PanelData>> sessions;
        for (int i = 0; i < 9; ++i) {
            sessions.emplace_back(make_start_panel(def("node"), 0x10, field("node", name), 2));
        }
        for (auto& p : sessions) EXPECT_EQ(texts(*p), texts(*first)) << name;
        // The start detail of 2 may raise only a panel's own field. Raising the def's field would
        // add up over the sessions and change the declared detail.
        EXPECT_EQ(model_fields(), declared) << name;
    }
    EXPECT_EQ(texts(PanelDataMembers(0x10, def("node")))[2], "r    : [rec,rec]");
}

} // namespace
