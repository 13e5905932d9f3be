// Definitions that point anywhere still give one bounded line of text.

#include "render_fixture.h"

TEST_F(RenderTest, ACycleOfPointersStopsAtTheTextsEnd) {
    parse(R"(def node { n32 hex ptr node "next"; n8 dec "v"; })");
    place(0x100, {0x00, 0x01, 0, 0, 7});
    std::string text = instance("node", 0x100, 64);
    EXPECT_EQ(text.size(), TextOut::capacity);
    std::string step = "{0x00000100->";
    EXPECT_EQ(text.substr(0, 3 * step.size()), step + step + step);
    // Depths beyond the limit are the limit.
    EXPECT_EQ(instance("node", 0x100, 100000), text);
}

TEST_F(RenderTest, BranchingPointersUnderNarrowWidthsFinish) {
    // Both members point back at the instance: expanding in full would take
    // 2^64 steps; each member shows only as much as its width.
    parse(R"(def tree { n32 hex ptr tree width 40 "l"; n32 hex ptr tree width 40 "r"; })");
    place(0x100, {0x00, 0x01, 0, 0, 0x00, 0x01, 0, 0});
    std::string member = "0x00000100->{0x00000100->{0x00000100->{>";
    ASSERT_EQ(member.size(), 40u);
    EXPECT_EQ(instance("tree", 0x100, 64), "{" + member + "," + member + "}");
}

TEST_F(RenderTest, HugeCountsAndUnreadableElements) {
    parse(R"(def rec { n32 dec "a"; n32 hex ptr rec "p"; }
             def big { 0x10000000000 n8 "bytes"; 0x100000000 rec "recs"; })");
    std::string bytes = value("big", "bytes", 0, 1);
    EXPECT_EQ(bytes.size(), TextOut::capacity);
    EXPECT_EQ(bytes.substr(0, 9), "[???,???,");
    std::string recs = value("big", "recs", 0x10000, 3);
    EXPECT_EQ(recs.substr(0, 11), "[{???,???},");
    EXPECT_EQ(value("big", "recs", 0x10000, 0), "4294967296 rec");
}

TEST_F(RenderTest, WidthsAtTheirCap) {
    parse(R"(def w { n8 dec width 1000 "d"; n8 hex width 500 "h"; buf 600 asc width 499 "b"; })");
    place(0, std::vector<uint8_t>(602, 'x'));
    EXPECT_EQ(value("w", "d", 0, 1), std::string(497, ' ') + "120");
    EXPECT_EQ(value("w", "h", 0, 1), "0x78" + std::string(496, ' '));
    EXPECT_EQ(value("w", "b", 0, 1), '"' + std::string(497, 'x') + '>');
}

TEST_F(RenderTest, AnExpressionNamingItselfShowsAsUnreadable) {
    parse(R"(def e { expr "v + 1" "v"; n8 dec "n"; })");
    place(0, {4});
    EXPECT_EQ(instance("e", 0, 1), "{???,4}");
}
