// The panels that the data commands open through the installed builders.

#include "keys_fixture.h"

#include "browse/panel_data_code.h"
#include "browse/panel_data_elems.h"
#include "browse/panel_data_members.h"
#include "sym/dis_ext.h"
#include "tui/data_commands.h"

namespace {

class PanelOpeningTest : public KeysTest {};

// Hands back fetch_byte's own result, so an address it cannot read is reported to the disassembler
// as a failed read.
bool read_for_disassembler(uint64_t address, uint8_t* out) {
    return address_space().fetch_byte(address, *out);
}

TEST_F(PanelOpeningTest, DefsAndCodeAtTypedAddresses) {
    parse(R"(def pair { n8 dec "x"; n8 dec "y"; })");
    place(0x40, {1, 2, 3, 4, 5, 6});
    // Both answers are queued before the command runs: the name, then the address. 0x42 lies two
    // bytes into the data placed at 0x40, so x and y read 3 and 4.
    type("pair\r0x42\r");
    EXPECT_EQ(show_def_at_address(), 1);
    auto* members = last_opened<PanelDataMembers>();
    ASSERT_NE(members, nullptr);
    EXPECT_EQ(texts(*members), (std::vector<std::string>{"x : 3", "y : 4"}));
    // A count after the name opens an array instead of one def: 3 elements of 2 bytes cover 0x40
    // to 0x45, just the six bytes placed.
    type("pair 3\r0x40\r");
    EXPECT_EQ(show_def_at_address(), 1);
    auto* elems = last_opened<PanelDataElems>();
    ASSERT_NE(elems, nullptr);
    EXPECT_EQ(elems->title_prefix(), SharedStr("elements of pair array at 0x00000040"));
    EXPECT_EQ(elems->line_count(), 3);

    DisExt* ext = load_disassembler("dismem", read_for_disassembler);
    ASSERT_TRUE(ext->message.empty()) << ext->message.c_str();
    place(0x200, {2, 0xaa, 0});
    // The value that "." takes in the typed expression: 0x1f0 + 0x10 gives 0x200.
    const uint64_t dot = 0x1f0;
    type(". + 0x10\r");
    EXPECT_EQ(show_code_at_address(&dot), 1);
    auto* code = last_opened<PanelDataCode>();
    ASSERT_NE(code, nullptr);
    EXPECT_EQ(code->address, 0x200u);
    EXPECT_EQ(opened().size(), 3u);

    // Without a session to take it, a built panel is dropped.
    hooks().push_panel = nullptr;
    type("pair\r0x40\r");
    EXPECT_EQ(show_def_at_address(), 1);
    EXPECT_EQ(opened().size(), 3u);
}

} // namespace
