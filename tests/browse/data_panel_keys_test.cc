// The keys of data panels: stepping and its messages, moving by a delta or
// to an address, the data commands with the panel's context, and the
// members panel's own keys.

#include "data_panel_fixture.h"

#include "browse/panel_data_lines.h"
#include "browse/panel_data_members.h"
#include "tui/key_codes.h"

namespace {

using Lines = std::vector<std::string>;

class DataPanelKeysTest : public DataPanelTest {
  protected:
    void SetUp() override {
        DataPanelTest::SetUp();
        parse(R"(def d { n32 hex "a"; n32 hex "b"; } def outer { n32 "x"; d "in"; })");
        std::vector<uint8_t> bytes;
        // The word at 0x1000 + 4 * v holds 0x11111111 * v, so a value tells where it was read:
        // 0x22222222 comes from 0x1008. The 16 words end at 0x103f.
        for (uint32_t v = 0; v < 16; ++v) {
            for (uint8_t b : le32(0x11111111u * v)) bytes.push_back(b);
        }
        place(0x1000, bytes);
    }
};

TEST_F(DataPanelKeysTest, SteppingKeysMoveEveryLineAndSayHowFar) {
    PanelDataMembers p(0x1008, def("d"));
    settings().step_delta = 8;
    struct Case {
        int key;
        uint64_t address;
        const char* message;
    };
    // The cases run in order on one panel, so each address follows from the one before. The
    // bracket keys move by 1 whatever step_delta is, and only the angle keys use the 8 set above.
    const Case cases[] = {
        {'(', 0x1007, "stepped backwards by 1"},
        {')', 0x1008, "stepped forwards by 1"},
        {'>', 0x1010, "stepped forwards by 0x0000000000000008"},
        {'<', 0x1008, "stepped backwards by 0x0000000000000008"},
        {'<', 0x1000, "stepped backwards by 0x0000000000000008"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(press(p, c.key), 1) << char(c.key);
        EXPECT_EQ(p.address, c.address) << char(c.key);
        EXPECT_EQ(status(), c.message) << char(c.key);
    }
    // The panel ends at 0x1000, so a and b show words 0 and 1.
    EXPECT_EQ(texts(p), (Lines{"a : 0x00000000", "b : 0x11111111"}));
    EXPECT_EQ(p.title_prefix(), "members of d at 0x00001000");
}

TEST_F(DataPanelKeysTest, SteppingWrapsAroundTheAddressRange) {
    PanelDataMembers p(0, def("d"));
    press(p, '<');
    EXPECT_EQ(p.address, 0xfffffffffffffffcu);
    EXPECT_EQ(status(), "stepped backwards by 0x0000000000000004");
    press(p, ')');
    press(p, ')');
    press(p, ')');
    press(p, ')');
    EXPECT_EQ(p.address, 0u);
    EXPECT_EQ(texts(p)[0], "a : ???");
}

TEST_F(DataPanelKeysTest, DeltaAndAddressAnswersMoveThePanel) {
    PanelDataMembers p(0x1000, def("d"));
    // The answer is added to the address: 0x1000 + 0x10 = 0x1010, which is word 4. A negative
    // delta moves back, so -8 gives 0x1008.
    press(p, ',', "0x10\r");
    EXPECT_EQ(p.address, 0x1010u);
    EXPECT_EQ(texts(p)[0], "a : 0x44444444");
    press(p, ',', "-8\r");
    EXPECT_EQ(p.address, 0x1008u);
    // The dot value of "address: " is the panel's address.
    press(p, '.', ". + 0x10\r");
    EXPECT_EQ(p.address, 0x1018u);
    press(p, '.', "0x1004\r");
    EXPECT_EQ(p.address, 0x1004u);
    EXPECT_EQ(texts(p), (Lines{"a : 0x11111111", "b : 0x22222222"}));
    settings().show_addresses = true;
    // The address column is the line's own address: the panel's 0x1004 plus 4, the offset of b.
    EXPECT_EQ(texts(p)[1], "0x00001008 : b : 0x22222222");
}

TEST_F(DataPanelKeysTest, AbandonedOrBadAnswersLeaveThePanelWhereItIs) {
    PanelDataMembers p(0x1000, def("d"));
    for (int key : {',', '.'}) {
        // The Esc is queued here because press types nothing when its answers are empty. The
        // second round gives an expression without its right operand; both times the key counts as
        // taken and the address stays.
        type_esc();
        EXPECT_EQ(press(p, key), 1);
        EXPECT_EQ(status(), "aborted");
        EXPECT_EQ(p.address, 0x1000u);
        EXPECT_EQ(press(p, key, "1 +\r"), 1);
        EXPECT_NE(status(), "");
        EXPECT_EQ(p.address, 0x1000u);
    }
}

TEST_F(DataPanelKeysTest, DataCommandsGetThePanelsAddressAsDot) {
    PanelDataLines lines(0x1004, 8);
    PanelDataMembers members(0x1008, def("d"));
    // Each key goes to the lines panel and then to the members panel, so four keys record eight
    // calls that alternate between 0x1004 and 0x1008. The expected table relies on this order.
    for (int key : {'$', '?', '@', 'C'}) {
        EXPECT_EQ(press(lines, key), 1);
        EXPECT_EQ(press(members, key), 1);
    }
    ASSERT_EQ(calls.size(), 8u);
    const Defn* d = def("d");
    struct Expected {
        char command;
        uint64_t dot;
        const Defn* def;
        uint64_t base;
    };
    // Only the members panel's $ and ? carry its def and instance.
    const Expected expected[] = {
        {'$', 0x1004, nullptr, 0}, {'$', 0x1008, d, 0x1008},  {'?', 0x1004, nullptr, 0},
        {'?', 0x1008, d, 0x1008},  {'@', 0x1004, nullptr, 0}, {'@', 0x1008, nullptr, 0},
        {'C', 0x1004, nullptr, 0}, {'C', 0x1008, nullptr, 0},
    };
    for (std::size_t i = 0; i < calls.size(); ++i) {
        EXPECT_EQ(calls[i].command, expected[i].command) << i;
        EXPECT_EQ(calls[i].context.dot, expected[i].dot) << i;
        EXPECT_EQ(calls[i].context.def, expected[i].def) << i;
        EXPECT_EQ(calls[i].context.base, expected[i].base) << i;
    }
}

TEST_F(DataPanelKeysTest, AltPOpensTheParentsOfTheMembersDef) {
    PanelDataMembers p(0x1008, def("d"));
    EXPECT_EQ(press(p, key_alt_letter('P')), 1);
    ASSERT_EQ(pushed.size(), 1u);
    EXPECT_EQ(pushed[0]->title_prefix(), "parents of d at 0x00001008");
    // Only outer has a member of type d, so the parents panel has one line.
    EXPECT_EQ(texts(*pushed[0]).size(), 1u);
    // Other data panels have no parents key.
    PanelDataLines lines(0x1000, 4);
    EXPECT_EQ(press(lines, key_alt_letter('P')), 0);
    EXPECT_EQ(pushed.size(), 1u);
}

TEST_F(DataPanelKeysTest, HighBytesAndUnknownKeysAreNotConsumed) {
    PanelDataMembers members(0x1000, def("d"));
    PanelDataLines lines(0x1000, 16);
    // These codes include command keys with the top bit set, such as 0xa4 for '$' (0x24). A
    // handler that dropped that bit would record a call or push a panel, which the empty lists
    // below rule out.
    for (int key = 0x80; key <= 0xff; ++key) {
        EXPECT_EQ(press(members, key), 0) << key;
        EXPECT_EQ(press(lines, key), 0) << key;
    }
    EXPECT_EQ(press(members, key_meta_other), 0);
    EXPECT_EQ(members.address, 0x1000u);
    EXPECT_EQ(lines.address, 0x1000u);
    EXPECT_TRUE(calls.empty());
    EXPECT_TRUE(pushed.empty());
}

} // namespace
