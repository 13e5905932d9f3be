// The keys of byte, code, maplet, memory-section and slide-matcher lines.

#include "keys_fixture.h"

#include "browse/line_datum_code.h"
#include "browse/line_datum_fl_member.h"
#include "browse/line_datum_line.h"
#include "browse/line_datum_maplet.h"
#include "browse/line_mem_section.h"
#include "browse/line_slide_matcher.h"
#include "browse/panel_data_code.h"
#include "sym/dis_ext.h"
#include "tui/key_codes.h"
#include "tui/slide_matchers.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Feeds keys to single browser lines and checks the return value, the status message and the text
// or bytes left behind. A test places bytes in the address space, builds a line over them, queues
// answers with type() and then calls handle_key(), which reads those answers while it runs. A
// result of 1 means that the line took the key, even if the command failed with a message; 0 means
// that the key is not the line's. Changed bytes sit in the section until it is saved, by save() or
// by the W key of its own line.
class LineKeysTest : public KeysTest {};

TEST_F(LineKeysTest, ByteLinesRunTheByteRangeCommandsOnTheirRow) {
    MemSectionFile& file = place_file(0x100, {'a', 'b', 'c', 'd', 'e', 'f'});
    LineDatumLine row(0, 0x100, 2, 3);
    EXPECT_EQ(row.key_hints(), SharedStr(", ="));
    // The row covers 3 bytes from 0x102, so the fourth character of the answer is dropped: X, Y
    // and Z are stored and the 'f' at 0x105 stays.
    type("\"XYZW\"\r");
    EXPECT_EQ(row.handle_key('='), 1);
    EXPECT_EQ(status(), "applied changes");
    EXPECT_EQ(row.text(), SharedStr("[0x000] : \"XYZ\""));
    type("\r");
    // The copy has to come before the Z key: it puts X, Y, Z on the clipboard, and the row they
    // came from is zeroed next.
    EXPECT_EQ(row.handle_key(key_delete), 1);
    EXPECT_EQ(status(), "copied 0x00000102 length 0x00000003 to memory clipboard");
    EXPECT_EQ(row.handle_key('Z'), 1);
    EXPECT_EQ(status(), "zero of 0x00000102 length 0x00000003, 0x00000003 bytes zeroed");
    // This row holds 2 bytes and the clipboard 3, so the paste stops after X and Y and does not
    // reach 0x102.
    LineDatumLine first(0, 0x100, 0, 2);
    type("\r");
    EXPECT_EQ(first.handle_key(key_insert), 1);
    EXPECT_EQ(status(), "pasted 0x00000100 length 0x00000002 from memory clipboard");
    EXPECT_EQ(row.handle_key('x'), 0);
    // The key toggles the tag, so the second press brings it back to 0.
    EXPECT_EQ(row.handle_key(key_alt_letter('T')), 1);
    EXPECT_EQ(row.handle_key(key_alt_letter('T')), 1);
    EXPECT_EQ(row.tagged, 0);
    ASSERT_TRUE(file.save());
    EXPECT_EQ(file_bytes(file.path), (Bytes{'X', 'Y', 0, 0, 0, 'f'}));
}

TEST_F(LineKeysTest, MapletKeysSetAndClearTheirBits) {
    parse(R"(map m { "LOW" 1 : 3 "HIGH" 0x20 : 0x30 })"
          "\n"
          R"(def d { n8 hex map m "f"; expr "f" map m "e"; })");
    MemSectionFile& file = place_file(0x10, {0x12});
    Map* m = find_map("m");
    Maplet* low = m->maplets.head();
    Maplet* high = static_cast<Maplet*>(low->next);
    Field* f = field("d", "f");
    LineDatumMaplet low_line(0x10, f, low, 4), high_line(0x10, f, high, 4);
    EXPECT_EQ(low_line.key_hints(), SharedStr(", 0/1"));
    // A maplet shows 1 when the bits under its mask equal its value. Here 0x12 & 3 is 2, not 1, so
    // LOW shows 0.
    EXPECT_EQ(low_line.text(), SharedStr("LOW  : 0"));
    // The bits under the mask are replaced, not just added to: (0x12 & ~3) | 1 gives 0x11.
    EXPECT_EQ(low_line.handle_key('1'), 1);
    EXPECT_EQ(low_line.text(), SharedStr("LOW  : 1"));
    // HIGH already shows 0, because 0x11 & 0x30 is 0x10 and not 0x20, yet the key still clears the
    // whole mask. The byte becomes 0x01, as the saved file shows.
    EXPECT_EQ(high_line.handle_key('0'), 1);
    EXPECT_EQ(high_line.text(), SharedStr("HIGH : 0"));
    EXPECT_EQ(high_line.handle_key(key_alt_letter('S')), 1);
    EXPECT_EQ(high_line.text(), SharedStr("HIGH : ( 0 )"));
    EXPECT_EQ(high_line.handle_key(key_alt_letter('S')), 1);
    EXPECT_EQ(high->suppressed, 0);
    EXPECT_EQ(high_line.handle_key(key_alt_letter('N')), 1);
    EXPECT_EQ(high->suppressed, 1);
    ASSERT_TRUE(file.save());
    EXPECT_EQ(file_bytes(file.path), (Bytes{0x01}));

    LineDatumMaplet expr_line(0x10, field("d", "e"), low, 4);
    EXPECT_EQ(expr_line.key_hints(), SharedStr());
    EXPECT_EQ(expr_line.handle_key('1'), 1);
    EXPECT_EQ(status(), "can't change expression");
    // Changing some bits of a value needs the old value first, so an address without bytes fails
    // at the fetch. The read-only byte below gets past the fetch and fails at the store.
    LineDatumMaplet unreadable(0x9000, f, low, 4);
    EXPECT_EQ(unreadable.handle_key('0'), 1);
    EXPECT_EQ(status(), "can't fetch value");
    place(0x20, {0}); // read-only bytes
    LineDatumMaplet refused(0x20, f, low, 4);
    EXPECT_EQ(refused.handle_key('1'), 1);
    EXPECT_EQ(status(), "can't store new value");
    EXPECT_EQ(low_line.handle_key('2'), 0);
}

TEST_F(LineKeysTest, MemorySectionLinesSaveAndTakeOptions) {
    MemSectionFile& file = place_file(0, {1, 2});
    LineMemSection line(&file);
    EXPECT_EQ(line.key_hints(), SharedStr(", W, o"));
    const std::string name = file.name();
    EXPECT_EQ(line.text(), SharedStr(name.c_str()));
    ASSERT_TRUE(address_space().store_byte(1, 9));
    EXPECT_EQ(line.text(), SharedStr((name + " - unsaved changes").c_str()));
    // Esc at the question keeps the change pending, which leaves something for the second W to
    // save.
    type("\x1b");
    EXPECT_EQ(line.handle_key('W'), 1);
    EXPECT_EQ(status(), "aborted");
    EXPECT_TRUE(file.is_modified());
    type("\r"); // yes
    EXPECT_EQ(line.handle_key('W'), 1);
    EXPECT_EQ(status(), "no unsaved changes to memory section");
    EXPECT_FALSE(file.is_modified());
    EXPECT_EQ(file_bytes(file.path), (Bytes{1, 9}));
    type("fast\r");
    EXPECT_EQ(line.handle_key('o'), 1);
    EXPECT_EQ(status(), msg_file_no_options);
    EXPECT_EQ(line.handle_key('x'), 0);
}

TEST_F(LineKeysTest, SlideMatcherLines) {
    // The matcher is reached through a function and not made here, so the test clears it instead
    // of relying on its state.
    slide_matcher(4).unset();
    LineSlideMatcher line(4);
    EXPECT_EQ(line.text(), SharedStr(" 5 : disabled :"));
    EXPECT_EQ(line.key_hints(), SharedStr(", ="));
    type("abc\r");
    EXPECT_EQ(line.handle_key('='), 1);
    EXPECT_EQ(status(), "pattern set");
    EXPECT_EQ(line.text(), SharedStr(" 5 :          : abc"));
    // The search settings are recorded when a pattern is set: the first one, set before this
    // change, shows blank flags, the next one shows ERE and I. The index counts from 0 but the
    // text from 1, so matcher 4 reads as 5.
    settings().ere_search = true;
    settings().case_sensitive = false;
    type("a.c\r");
    EXPECT_EQ(line.handle_key('='), 1);
    EXPECT_EQ(line.text(), SharedStr(" 5 : ERE I    : a.c"));
    type("\x1b");
    EXPECT_EQ(line.handle_key('='), 1);
    EXPECT_EQ(status(), "aborted");
    type("\r");
    EXPECT_EQ(line.handle_key('='), 1);
    EXPECT_EQ(line.text(), SharedStr(" 5 : disabled :"));
    EXPECT_EQ(LineSlideMatcher(11).text(), SharedStr("12 : disabled :"));
}

// Callback for the disassembler. It looks in the address space at the time of the call, so bytes
// placed after loading are seen too; false reports an address that cannot be read.
bool read_for_disassembler(uint64_t address, uint8_t* out) {
    return address_space().fetch_byte(address, *out);
}

TEST_F(LineKeysTest, CodeReferencesOpenCode) {
    // This part must run before load_disassembler(): without an extension the line neither offers
    // nor takes the c key.
    LineDatumCode no_ext(0x200, 0, 1);
    EXPECT_EQ(no_ext.key_hints(), SharedStr());
    EXPECT_EQ(no_ext.handle_key('c'), 0);
    DisExt* ext = load_disassembler("dismem", read_for_disassembler);
    ASSERT_TRUE(ext->message.empty()) << ext->message.c_str();
    place(0x200, {1, 1, 1, 1});
    LineDatumCode line(0x200, 0, 1);
    EXPECT_EQ(line.key_hints(), SharedStr(", c")); // this one gives no data references
    EXPECT_EQ(line.handle_key('c'), 1);
    auto* code = last_opened<PanelDataCode>();
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->address, 0x210u);
    EXPECT_EQ(line.handle_key('*'), 0);

    // A code field: its value, or with glue the number stored there.
    parse(R"(def d { n16 hex code "f"; n16 hex code glue "g"; n16 hex "h"; })");
    // The numbers are little-endian. f at 0x300 holds 0x0200, the code address itself. g at 0x302
    // holds 0x0306, and being glue it is followed once more: the number stored at 0x306 is 0x0200.
    // The plain field h at 0x304 leaves the key alone.
    place(0x300, {0x00, 0x02, 0x06, 0x03, 0, 0, 0x00, 0x02});
    Field* f = field("d", "f");
    LineDatumFlMember f_line(0x300, (0x300) - f->offset, f);
    EXPECT_EQ(f_line.key_hints(), SharedStr(", +,-, t, w, g/l, s/u, a/e/b/o/d/h/k/y, *, =, c"));
    EXPECT_EQ(f_line.handle_key('c'), 1);
    ASSERT_NE(last_opened<PanelDataCode>(), nullptr);
    EXPECT_EQ(last_opened<PanelDataCode>()->address, 0x200u);
    LineDatumFlMember g_line(0x302, (0x302) - field("d", "g")->offset, field("d", "g"));
    EXPECT_EQ(g_line.handle_key('c'), 1);
    ASSERT_NE(last_opened<PanelDataCode>(), nullptr);
    EXPECT_EQ(last_opened<PanelDataCode>()->address, 0x200u);
    LineDatumFlMember unreadable(0x9000, (0x9000) - f->offset, f);
    EXPECT_EQ(unreadable.handle_key('c'), 1);
    EXPECT_EQ(status(), "can't fetch value");
    EXPECT_EQ(
        LineDatumFlMember(0x304, 0x304 - field("d", "h")->offset, field("d", "h")).handle_key('c'),
        0);
}

} // namespace
