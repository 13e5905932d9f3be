// The panel base: lines, copies, printing; and what every data panel adds
// (address, shared fields, stepping).

#include "browse_fixture.h"

#include <sstream>

#include "browse/line_datum_text.h"
#include "browse/line_text.h"
#include "browse/panel_data_elems.h"
#include "browse/panel_data_lines.h"
#include "browse/panel_data_members.h"
#include "tui/key_codes.h"

namespace {

class PanelTest : public BrowseTest {};

TEST_F(PanelTest, AddLineOwnsAndMakesTheFirstLineCurrent) {
    Panel p("t");
    // An empty panel has index -1 and no current line. The first line added becomes current, and
    // the second does not move it.
    EXPECT_EQ(p.current(), -1);
    EXPECT_EQ(p.current_line(), nullptr);
    p.add_line(new LineText("a"));
    // The second argument is the line's tag.
    p.add_line(new LineText("b", 1));
    EXPECT_EQ(p.current(), 0);
    EXPECT_EQ(texts(p), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(p.lines.nth(1)->tagged, 1);
}

TEST_F(PanelTest, AltTTogglesTheTagAndOtherKeysAreLeft) {
    Panel p;
    p.add_line(new LineText("a"));
    const int alt_t = key_alt_letter('T');
    EXPECT_EQ(p.handle_key(alt_t), 1);
    EXPECT_EQ(p.lines.head()->tagged, 1);
    EXPECT_EQ(p.handle_key(alt_t), 1);
    EXPECT_EQ(p.lines.head()->tagged, 0);
    // 0 tells the caller that the key was not taken.
    EXPECT_EQ(p.handle_key('z'), 0);         // T tags by pattern: a panel key
    EXPECT_EQ(Panel().handle_key(alt_t), 0); // no current line
}

TEST_F(PanelTest, PrintedLinesAreCutAndMadePrintable) {
    Panel p;
    p.add_line(new LineText(std::string(600, 'x').c_str()));
    // The literal is split because a hex escape takes every hex digit that follows: "\x7fc" would
    // be read as one escape. Tab, 0x7f and 0xe9 each print as one dot.
    p.add_line(new LineText("a\tb\x7f"
                            "c\xe9"));
    p.add_line(new LineText(""));
    std::ostringstream out;
    p.print_lines(out);
    // The 600 characters are cut to 500, and the empty line still gives its newline.
    EXPECT_EQ(out.str(), std::string(500, 'x') + "\na.b.c.\n\n");
}

TEST_F(PanelTest, PrintToWritesTheHeaderOf499Characters) {
    Panel p("a title");
    p.add_line(new LineText("one"));
    std::ostringstream out;
    p.print_to(out);
    // The 12 characters so far are filled with 487 '=' to make 499; the newlines around the header
    // are not counted.
    std::string header = "=== a title ";
    header += std::string(499 - header.size(), '=');
    EXPECT_EQ(out.str(), "\n" + header + "\n\none\n");

    Panel long_title(std::string(600, 't').c_str());
    std::ostringstream out2;
    long_title.print_to(out2);
    // 4 + 495 characters already make 499, which leaves no room for the space or any '='.
    EXPECT_EQ(out2.str(), "\n=== " + std::string(495, 't') + "\n\n");
}

TEST_F(PanelTest, PrintingStopsOnceTheStreamFails) {
    Panel p;
    p.add_line(new LineText("one"));
    std::ostringstream out;
    out.setstate(std::ios::badbit);
    p.print_lines(out, true);
    EXPECT_EQ(out.str(), "");
}

TEST_F(PanelTest, CloneCopiesLinesIndependently) {
    Panel p("t");
    p.add_line(new LineText("a"));
    // A local object, so neither p nor its copy may delete what `below` points to; the clone takes
    // over the pointer alone.
    Panel below;
    p.below = &below;
    Panel* c = p.clone();
    EXPECT_EQ(texts(*c), texts(p));
    EXPECT_NE(c->lines.head(), p.lines.head());
    EXPECT_EQ(c->below, &below);
    EXPECT_STREQ(c->title.c_str(), "t");
    // Each panel owns its own lines, so deleting the copy must leave the original's text readable.
    delete c;
    EXPECT_EQ(texts(p), (std::vector<std::string>{"a"}));
}

TEST_F(PanelTest, DataPanelCopiesShareTheirFieldsAndKeepClassAndAddress) {
    parse(R"(def d { 3 n8 dec "a"; })");
    place(0x100, {1, 2, 3});
    const Field* a = field("d", "a");
    // On the heap so that it can be deleted before its copies are examined.
    auto* p = new PanelDataElems(a, fixed_place(*a, 0x100), 0x100);
    p->title = "t";
    // make_empty keeps the class, address and name but drops the lines and the title, while clone
    // keeps the lines as well.
    Panel* empty = p->make_empty();
    Panel* copy = p->clone();
    delete p; // the copies keep the shared element field alive
    auto* e = dynamic_cast<PanelDataElems*>(empty);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->address, 0x100u);
    EXPECT_STREQ(e->name, "a");
    EXPECT_TRUE(e->lines.is_empty());
    EXPECT_EQ(e->current(), -1);
    EXPECT_TRUE(e->title.empty());
    EXPECT_EQ(e->title_prefix(), "elements of a at 0x00000100");
    // These values are read after the original is gone, so the copy's lines must not refer to
    // anything that only the original owned.
    EXPECT_EQ(texts(*copy),
              (std::vector<std::string>{"[0x000] : 1", "[0x001] : 2", "[0x002] : 3"}));
    EXPECT_EQ(dynamic_cast<PanelDataElems*>(copy)->owned_fields, e->owned_fields);
    delete copy;
    delete empty;
}

TEST_F(PanelTest, StepMovesEveryDataLineAndTheTitle) {
    parse(R"(def d { n8 dec "a"; n8 dec "b"; })");
    place(0x100, {1, 2, 3, 4});
    PanelDataMembers p(0x100, def("d"));
    p.add_line(new LineText("snapshot text")); // has no address to move
    // The address moves by bytes, to 0x102, where 3 and 4 were placed. The panel's own address and
    // each data line have to move together, or the title and the values would disagree.
    p.step(2);
    EXPECT_EQ(p.address, 0x102u);
    EXPECT_EQ(texts(p), (std::vector<std::string>{"a : 3", "b : 4", "snapshot text"}));
    EXPECT_EQ(p.title_prefix(), "members of d at 0x00000102");
    p.step(-2);
    EXPECT_EQ(texts(p)[0], "a : 1");
    // The step before went back to 0x100, and 0x100 - 0x101 wraps to the highest 64-bit address.
    p.step(-0x101); // wraps below 0
    EXPECT_EQ(p.address, ~uint64_t{0});
}

} // namespace
