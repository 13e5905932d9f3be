// The keys of field lines: display attributes shared through the Field,
// value edits saved to a real file, pointers, retyping, and the panels
// reached from a field.

#include "keys_fixture.h"

#include "browse/line_datum_fl_elem.h"
#include "browse/line_datum_fl_member.h"
#include "browse/panel_data_elems.h"
#include "browse/panel_data_lelems.h"
#include "browse/panel_data_lines.h"
#include "browse/panel_data_map.h"
#include "browse/panel_data_members.h"
#include "tui/key_codes.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Places one instance of d at 0x1000, in a section backed by a file, with a field for each kind of
// line behaviour under test. Keys change the parsed Field or the placed bytes, and both last until
// the test ends, so the steps within a test build on each other and can't be reordered freely.
class FieldLineKeysTest : public KeysTest {
  protected:
    void SetUp() override {
        KeysTest::SetUp();
        // Offsets in d are a 0, b 1, arr 3, s 5, f 9, in 10, p 11, q 13, r 15 and self 17; e is
        // computed and takes no bytes. Expected addresses below are 0x1000 plus these.
        parse(R"(map m { "ON" 1 : 1 })"
              "\n"
              R"(def inner { n8 dec "x"; })"
              "\n"
              R"(def d { n8 dec "a"; n16 hex "b"; 2 n8 dec "arr"; buf 4 asc "s"; )"
              R"(expr "a * 2" dec "e"; n8 map m "f"; inner "in"; n16 hex ptr inner "p"; )"
              R"(n16 hex null ptr inner "q"; n16 hex ptr nosuch "r"; n16 hex ptr d "self"; })");
        // a, b b, arr arr, s s s s, f, in, p p, q q, r r, self self
        file = &place_file(0x1000, {5, 0x34, 0x12, 7, 8, 'a', 'b', 'c', 'd', 1, 9, 0x0b, 0x10, 0, 0,
                                    0, 0, 0, 0x10});
    }
    // Builds a new line for every call, so whatever carries over from one key to the next must
    // live in the shared Field or in the bytes, not in the line.
    LineDatumFlMember line(const char* name) {
        Field* f = field("d", name);
        return LineDatumFlMember(0x1000 + f->offset, 0x1000, f);
    }
    // The key given to the member line, with typed answers first.
    int32_t press(const char* name, int key, const std::string& typed = "") {
        type(typed);
        return line(name).handle_key(key);
    }
    std::string text(const char* name) { return line(name).text().c_str(); }

    MemSectionFile* file = nullptr;
};

TEST_F(FieldLineKeysTest, HintsFollowTheField) {
    const struct {
        const char* name;
        const char* hints;
    } cases[] = {
        {"a", ", +,-, t, w, s/u, a/e/b/o/d/h/k/y, *, ="},
        {"b", ", +,-, t, w, g/l, s/u, a/e/b/o/d/h/k/y, *, ="},
        {"arr", ", +,-, t, w, s/u, a/e/b/o/d/h/k/y, Enter"},
        {"s", ", +,-, t, w, a/e/h, z, ="},
        {"e", ", +,-, t, w, s/u, a/e/b/o/d/h/k/y, *"},
        {"f", ", +,-, t, w, s/u, a/e/b/o/d/h/k/y/m, *, ="},
        {"in", ", +,-, t, w, Enter"},
        {"p", ", +,-, t, w, g/l, s/u, a/e/b/o/d/h/k/y, *, =, Enter"},
    };
    // The g/l hint needs a number of more than one byte, so b and p have it and a does not. The
    // expression e lacks = because it can't be assigned, and Enter shows for fields that open a
    // panel: arr, in and p.
    for (const auto& c : cases) EXPECT_EQ(line(c.name).key_hints(), SharedStr(c.hints)) << c.name;
    Field* a = field("d", "a");
    // At either end of the detail range the key that would go past it drops out of the hints: no -
    // at 0, no + at max_depth.
    a->detail = 0;
    EXPECT_EQ(line("a").key_hints(), SharedStr(", +, t, w, s/u, a/e/b/o/d/h/k/y, *, ="));
    a->detail = uint16_t(settings().max_depth);
    EXPECT_EQ(line("a").key_hints(), SharedStr(", -, t, w, s/u, a/e/b/o/d/h/k/y, *, ="));
}

TEST_F(FieldLineKeysTest, DetailChangesEveryLineOfTheField) {
    Field* a = field("d", "a");
    // A second line on the same Field. It is never given a key itself, so a change in its text
    // must have come through the Field.
    LineDatumFlMember other(0x1000, (0x1000) - a->offset, a);
    // Detail starts at 1: one '-' reaches 0, where the declaration replaces the value, and the
    // next is refused with a message but still taken.
    EXPECT_EQ(press("a", '-'), 1);
    EXPECT_EQ(status(), "less detail");
    EXPECT_EQ(other.text(), SharedStr("a    : n8 dec"));
    EXPECT_EQ(press("a", '-'), 1);
    EXPECT_EQ(status(), "no less detail allowed");
    EXPECT_EQ(press("a", '+'), 1);
    EXPECT_EQ(status(), "more detail");
    EXPECT_EQ(other.text(), SharedStr("a    : 5"));
    // Set directly to the limit, so that one '+' is enough to show that the level is not raised
    // past max_depth.
    a->detail = uint16_t(settings().max_depth);
    EXPECT_EQ(press("a", '+'), 1);
    EXPECT_EQ(status(), "no more detail allowed");
    EXPECT_EQ(a->detail, settings().max_depth);
}

TEST_F(FieldLineKeysTest, WidthValidityAndSuppression) {
    Field* a = field("d", "a");
    // Widths are capped at 500, so 1000 is stored as 500 rather than refused. An empty answer,
    // further down, sets the width back to 0.
    EXPECT_EQ(press("a", 'w', "1000\r"), 1);
    EXPECT_EQ(a->width, 500);
    EXPECT_EQ(press("a", 'w', "2 +\r"), 1); // not evaluated: unchanged
    EXPECT_EQ(a->width, 500);
    EXPECT_EQ(press("a", 'w', "\r"), 1);
    EXPECT_EQ(a->width, 0);

    // 'v' only switches an existing check on and off, while 'V' edits its text. Without a text
    // there is nothing to switch, and the key just says so.
    EXPECT_EQ(press("a", 'v'), 1);
    EXPECT_EQ(status(), "no validity check defined");
    EXPECT_EQ(press("a", 'V', "a == 5\r"), 1);
    EXPECT_EQ(status(), "validity check defined");
    EXPECT_EQ(text("a"), "a    : 5"); // defined, not yet enabled
    EXPECT_EQ(press("a", 'v'), 1);
    EXPECT_EQ(status(), "validity check enabled");
    // The mark gives the outcome of the check: ++ when it holds, as a == 5 does here, and -- when
    // it fails, as a == 6 does below.
    EXPECT_EQ(text("a"), "a    : ++ 5");
    EXPECT_EQ(press("a", 'V', "a == 6\r"), 1);
    EXPECT_EQ(text("a"), "a    : -- 5"); // still enabled
    // Abandoning 'V' returns 0 although it writes a message; an abandoned '=' returns 1. The check
    // keeps its text and stays enabled, which is why the next 'v' disables it.
    EXPECT_EQ(press("a", 'V', "\x1b"), 0);
    EXPECT_EQ(status(), "aborted");
    EXPECT_EQ(press("a", 'v'), 1);
    EXPECT_EQ(status(), "validity check disabled");
    // An empty answer removes the check altogether, so 'v' is back to having nothing to switch.
    EXPECT_EQ(press("a", 'V', "\r"), 1);
    EXPECT_EQ(status(), "validity check removed");
    EXPECT_EQ(press("a", 'v'), 1);
    EXPECT_EQ(status(), "no validity check defined");

    LineDatumFlMember other(0x1000, (0x1000) - a->offset, a);
    EXPECT_EQ(press("a", key_alt_letter('S')), 1);
    EXPECT_EQ(status(), "suppressed");
    EXPECT_EQ(other.text(), SharedStr("a    : ( 5 )"));
    EXPECT_EQ(press("a", key_alt_letter('S')), 1);
    EXPECT_EQ(status(), "no longer suppressed");
    EXPECT_EQ(other.text(), SharedStr("a    : 5"));
    // Alt+N is no toggle: two presses still leave the field suppressed, where two of Alt+S would
    // bring the plain value back.
    EXPECT_EQ(press("a", key_alt_letter('N')), 1);
    EXPECT_EQ(press("a", key_alt_letter('N')), 1);
    EXPECT_EQ(other.text(), SharedStr("a    : ( 5 )"));
}

TEST_F(FieldLineKeysTest, NumberDisplayKeys) {
    const struct {
        int key;
        uint32_t mode;
        const char* message;
    } cases[] = {
        {'a', attr_asc, "display number in ASCII"},
        {'e', attr_ebc, "display number in EBCDIC"},
        {'b', attr_bin, "display number in binary"},
        {'o', attr_oct, "display number in octal"},
        {'d', attr_dec, "display number in decimal"},
        {'h', attr_hex, "display number in hex"},
        {'k', attr_time, "display number as seconds since epoch"},
        {'y', attr_sym, "display number symbolic"},
        {'m', attr_map, "display number via mapping table"},
    };
    // Field f has a mapping table, so it accepts 'm' as well as the other modes. The masked
    // comparison in the loop also shows that each mode replaces the last one instead of adding to
    // it.
    Field* f = field("d", "f");
    for (const auto& c : cases) {
        EXPECT_EQ(press("f", c.key), 1);
        EXPECT_EQ(f->flags & attr_display_modes, c.mode) << c.message;
        EXPECT_EQ(status(), c.message);
    }
    Field* a = field("d", "a");
    // Clears the last message, so the empty status below proves that 'm' wrote nothing.
    show_status("");
    EXPECT_EQ(press("a", 'm'), 1); // no map: consumed silently
    EXPECT_EQ(a->flags & attr_display_modes, attr_dec);
    EXPECT_EQ(status(), "");

    EXPECT_EQ(press("b", 's'), 1);
    EXPECT_EQ(status(), "number is signed");
    EXPECT_TRUE(field("d", "b")->flags & attr_signed);
    EXPECT_EQ(press("b", 'u'), 1);
    EXPECT_EQ(status(), "number is unsigned");
    EXPECT_EQ(press("b", 'g'), 1);
    EXPECT_EQ(status(), "number is big-endian");
    // The same bytes 34 12 read in the other order; only the Field's flag changed, not the memory.
    EXPECT_EQ(text("b"), "b    : 0x3412");
    EXPECT_EQ(press("b", 'l'), 1);
    EXPECT_EQ(status(), "number is little-endian");
    EXPECT_EQ(text("b"), "b    : 0x1234");
    EXPECT_EQ(press("a", 'g'), 0); // n8: left to the panel
    // The expression takes the key and explains itself, leaving attr_be unset, whereas the
    // one-byte number above returns 0 so that the panel may use the key.
    EXPECT_EQ(press("e", 'g'), 1);
    EXPECT_EQ(status(), "expressions have no endianness of their own");
    EXPECT_FALSE(field("d", "e")->flags & attr_be);
    EXPECT_EQ(press("a", 'q'), 0);
}

TEST_F(FieldLineKeysTest, NewValueUsesTheOldOneAsDotAndIsSaved) {
    // The old value is the dot of the answer: 0x1234 + 1 = 0x1235.
    EXPECT_EQ(press("b", '=', ". + 1\r"), 1);
    EXPECT_EQ(status(), "applied changes");
    EXPECT_EQ(text("b"), "b    : 0x1235");
    // Only the low 8 bits fit into an n8: 0x1ff becomes 0xff, shown as 255.
    EXPECT_EQ(press("a", '=', "0x1ff\r"), 1); // cut to the field
    EXPECT_EQ(text("a"), "a    : 255");
    // A name that can't be resolved leaves the value alone, yet the key counts as taken.
    EXPECT_EQ(press("a", '=', "nosuchname\r"), 1);
    EXPECT_EQ(text("a"), "a    : 255");
    EXPECT_EQ(press("e", '='), 1);
    EXPECT_EQ(status(), "can't change expression");
    EXPECT_EQ(press("a", '=', "\x1b"), 1);
    EXPECT_EQ(status(), "aborted");
    EXPECT_TRUE(file->is_modified());
    ASSERT_TRUE(file->save());
    Bytes saved = file_bytes(file->path);
    // Byte 0 is the new a; bytes 1 and 2 are b = 0x1235 in little-endian order.
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 3), (Bytes{0xff, 0x35, 0x12}));

    Field* b = field("d", "b");
    // Nothing is placed at 0x9000. The old value is needed for the dot, so the edit fails even
    // though the answer typed, 1, does not use it.
    LineDatumFlMember outside(0x9000, (0x9000) - b->offset, b);
    type("1\r");
    EXPECT_EQ(outside.handle_key('='), 1);
    EXPECT_EQ(status(), "can't fetch old value");
}

TEST_F(FieldLineKeysTest, EnterFollowsPointersAndOpensElements) {
    EXPECT_EQ(press("p", key_enter), 1);
    auto* target = last_opened<PanelDataMembers>();
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->def, def("inner"));
    EXPECT_EQ(target->address, 0x100bu);
    // A line feed works as Enter. The field q is declared null, so its zero value is followed like
    // any other address and opens a panel at 0.
    EXPECT_EQ(press("q", '\n'), 1); // null allowed
    ASSERT_NE(last_opened<PanelDataMembers>(), nullptr);
    EXPECT_EQ(last_opened<PanelDataMembers>()->address, 0u);
    const std::size_t before = opened().size();
    Field* p = field("d", "p");
    p->flags &= ~attr_null;
    // Lays p over the zero bytes of q. The base is chosen so that base + offset gives the line's
    // address: 0x100d - 11 = 0x1002. With attr_null cleared, the zero is refused.
    LineDatumFlMember null_line(0x1000 + field("d", "q")->offset,
                                (0x1000 + field("d", "q")->offset) - p->offset, p);
    EXPECT_EQ(null_line.handle_key(key_enter), 1);
    EXPECT_EQ(status(), "can't follow null pointer");
    // The value of r is 0 as well, but the message names the missing def, so the target is looked
    // up before the null check.
    EXPECT_EQ(press("r", key_enter), 1);
    EXPECT_EQ(status(), "can't find datatype definition");
    LineDatumFlMember unreadable(0x9000, (0x9000) - p->offset, p);
    EXPECT_EQ(unreadable.handle_key(key_enter), 1);
    EXPECT_EQ(status(), "can't fetch value");
    // None of the three refusals opened a panel.
    EXPECT_EQ(opened().size(), before);

    EXPECT_EQ(press("arr", key_enter), 1);
    auto* elems = last_opened<PanelDataElems>();
    ASSERT_NE(elems, nullptr);
    EXPECT_EQ(texts(*elems), (std::vector<std::string>{"[0x000] : 7", "[0x001] : 8"}));
    EXPECT_EQ(press("in", key_enter), 1);
    ASSERT_NE(last_opened<PanelDataMembers>(), nullptr);
    EXPECT_EQ(texts(*last_opened<PanelDataMembers>()), (std::vector<std::string>{"x : 9"}));
    EXPECT_EQ(press("a", key_enter), 0);
}

TEST_F(FieldLineKeysTest, StarAndRetypeAsPointer) {
    // '*' follows the value of a plain number as an address, once, and leaves the Field as it was.
    // A count after the def name opens that many elements instead of one instance.
    EXPECT_EQ(press("b", '*', "inner\r"), 1);
    ASSERT_NE(last_opened<PanelDataMembers>(), nullptr);
    EXPECT_EQ(last_opened<PanelDataMembers>()->address, 0x1234u);
    EXPECT_EQ(press("b", '*', "inner 2\r"), 1);
    ASSERT_NE(last_opened<PanelDataElems>(), nullptr);
    EXPECT_EQ(last_opened<PanelDataElems>()->line_count(), 2);
    EXPECT_STREQ(last_opened<PanelDataElems>()->name, "inner array");

    Field* b = field("d", "b");
    // 'P' changes the Field itself, unlike '*'. The def is looked up first, so an unknown name
    // leaves attr_ptr unset.
    EXPECT_EQ(press("b", 'P', "nosuch\r"), 1);
    EXPECT_EQ(status(), "unknown def");
    EXPECT_FALSE(b->flags & attr_ptr);
    EXPECT_EQ(press("b", 'P', "inner\r"), 1);
    EXPECT_EQ(status(), "numeric field modified to point to def");
    EXPECT_TRUE(b->flags & attr_ptr);
    EXPECT_EQ(b->target_name, SharedStr("inner"));
    // Esc and an empty answer differ: Esc returns 0 and keeps the pointer, while an empty answer
    // turns the field back into a plain number.
    EXPECT_EQ(press("b", 'P', "\x1b"), 0);
    EXPECT_EQ(status(), "aborted");
    EXPECT_EQ(press("b", 'P', "\r"), 1);
    EXPECT_EQ(status(), "numeric field modified not to point to def");
    EXPECT_FALSE(b->flags & attr_ptr);
}

TEST_F(FieldLineKeysTest, PanelsReachedFromAField) {
    Field* f = field("d", "f");
    f->flags = with_display_mode(f->flags, attr_hex);
    // Having a table is not enough: 'M' also needs the map display mode, and returns 0 without it.
    EXPECT_EQ(press("f", 'M'), 0); // not in map mode
    f->flags = with_display_mode(f->flags, attr_map);
    EXPECT_EQ(press("f", 'M'), 1);
    ASSERT_NE(last_opened<PanelDataMap>(), nullptr);
    EXPECT_EQ(texts(*last_opened<PanelDataMap>()), (std::vector<std::string>{"ON : 1"}));

    EXPECT_EQ(press("s", 't'), 1);
    auto* lines = last_opened<PanelDataLines>();
    ASSERT_NE(lines, nullptr);
    // The panel covers just the bytes of s: offset 5 and length 4.
    EXPECT_EQ(lines->address, 0x1005u);
    EXPECT_EQ(lines->length, 4u);

    // Alt+L builds a list through a pointer to the field's own def. The field self points to d and
    // qualifies; p points to inner, and a is no pointer.
    EXPECT_EQ(press("self", key_alt_letter('L')), 1);
    EXPECT_EQ(status(), "building list ...");
    auto* list = last_opened<PanelDataLelems>();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->address, 0x1000u);
    EXPECT_EQ(press("p", key_alt_letter('L')), 0); // points elsewhere
    EXPECT_EQ(press("a", key_alt_letter('L')), 0);
}

TEST_F(FieldLineKeysTest, BufferKeys) {
    Field* s = field("d", "s");
    const struct {
        int key;
        uint32_t mode;
        const char* message;
    } modes[] = {
        {'e', attr_ebc, "display buffer in EBCDIC"},
        {'h', attr_hex, "display buffer in hex"},
        {'a', attr_asc, "display buffer in ASCII"},
    };
    for (const auto& m : modes) {
        EXPECT_EQ(press("s", m.key), 1);
        EXPECT_EQ(s->flags & attr_display_modes, m.mode);
        EXPECT_EQ(status(), m.message);
    }
    EXPECT_EQ(press("s", 'z'), 1);
    EXPECT_EQ(status(), "display buffer until zero terminator");
    EXPECT_EQ(press("s", '=', "\"xy\"\r"), 1); // zero-terminated
    EXPECT_EQ(status(), "applied changes");
    EXPECT_EQ(press("s", 'z'), 1);
    EXPECT_EQ(status(), "display buffer past zero terminator");
    EXPECT_EQ(press("s", '=', "\"pqrstu\"\r"), 1); // cut to the buffer
    // Binary is a display mode for numbers only, so a buffer line does not take 'b'.
    EXPECT_EQ(press("s", 'b'), 0);
    ASSERT_TRUE(file->save());
    Bytes saved = file_bytes(file->path);
    // The range takes in the byte after s. It is still 1, the value of f, so the t and u cut from
    // the six characters did not spill into the next field.
    EXPECT_EQ(Bytes(saved.begin() + 5, saved.begin() + 10), (Bytes{'p', 'q', 'r', 's', 1}));
}

TEST_F(FieldLineKeysTest, ByteRangeKeysCoverTheWholeField) {
    // Enter alone accepts the memory clipboard as the destination. The length is 2, the whole
    // array and not one element.
    EXPECT_EQ(press("arr", key_delete, "\r"), 1);
    EXPECT_EQ(status(), "copied 0x00001003 length 0x00000002 to memory clipboard");
    EXPECT_EQ(press("b", key_insert, "\r"), 1);
    EXPECT_EQ(status(), "pasted 0x00001001 length 0x00000002 from memory clipboard");
    // The bytes 7 and 8 copied from arr now read as a little-endian n16: 0x0807.
    EXPECT_EQ(text("b"), "b    : 0x0807");
    EXPECT_EQ(press("s", 'Z'), 1);
    EXPECT_EQ(status(), "zero of 0x00001005 length 0x00000004, 0x00000004 bytes zeroed");
    EXPECT_EQ(press("a", key_delete_char, "\x1b"), 1);
    EXPECT_EQ(status(), "aborted");
    ASSERT_TRUE(file->save());
    Bytes saved = file_bytes(file->path);
    // In order: a untouched, b pasted from arr, arr itself, the four zeroed bytes of s, and f
    // still 1.
    EXPECT_EQ(Bytes(saved.begin(), saved.begin() + 10), (Bytes{5, 7, 8, 7, 8, 0, 0, 0, 0, 1}));
}

TEST_F(FieldLineKeysTest, ElementLinesShareTheirPanelsCopy) {
    const Field* arr = field("d", "arr");
    // The panel's lines share a copy of arr held by the panel. Pressing 'h' on the first line
    // therefore changes the second too, while the Field in d stays decimal.
    PanelDataElems panel(arr, fixed_place(*arr, 0x1000), 0x1000);
    auto* first = static_cast<LineDatumFlElem*>(panel.lines.head());
    auto* second = static_cast<LineDatumFlElem*>(first->next);
    EXPECT_EQ(first->key_hints(), SharedStr(", +,-, t, w, s/u, a/e/b/o/d/h/k/y, *, ="));
    EXPECT_EQ(first->handle_key('h'), 1);
    EXPECT_EQ(texts(panel), (std::vector<std::string>{"[0x000] : 0x07", "[0x001] : 0x08"}));
    EXPECT_EQ(field("d", "arr")->flags & attr_display_modes, attr_dec);
    type("9\r");
    // A value edit goes to the bytes of this one element, so only [0x001] changes.
    EXPECT_EQ(second->handle_key('='), 1);
    EXPECT_EQ(texts(panel), (std::vector<std::string>{"[0x000] : 0x07", "[0x001] : 0x09"}));
}

} // namespace
