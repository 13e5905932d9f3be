/*
 * Checks the bounds on what a TextOut accepts: its fixed capacity, an inner limit that is set and
 * put back, and a budget of steps, each of which makes full() true.
 */
#include "render/text_out.h"

#include <gtest/gtest.h>

#include <string>

TEST(TextOutTest, KeepsTheFirstCapacityCharactersAndDropsTheRest) {
    TextOut out;
    std::string long_text(600, 'x');
    out.put("ab");
    out.put(long_text.c_str());
    out.put('y');
    out.fill(' ', 1000);
    EXPECT_EQ(out.size(), TextOut::capacity);
    EXPECT_TRUE(out.full());
    EXPECT_EQ(std::string(out.c_str()), "ab" + std::string(TextOut::capacity - 2, 'x'));
}

TEST(TextOutTest, MovesBackAndRewrites) {
    TextOut out;
    out.put("0x00001234");
    // Five characters remain, 0x000, and rewriting the last of them gives 0x00>.
    out.truncate(5);
    out.set_at(4, '>');
    out.truncate(9); // beyond the position: no effect
    EXPECT_EQ(out.view(), "0x00>");
    out.put(SharedStr("!"));
    EXPECT_EQ(out.shared(), "0x00>!");
    out.clear();
    EXPECT_TRUE(out.empty());
    EXPECT_STREQ(out.c_str(), "");
}

TEST(TextOutTest, AnInnerLimitStopsWritingUntilItIsPutBack) {
    TextOut out;
    out.put("abc");
    uint32_t saved = out.limit();
    out.set_limit(5);
    out.put("defgh");
    EXPECT_TRUE(out.full());
    EXPECT_EQ(out.view(), "abcde");
    out.set_limit(saved);
    EXPECT_FALSE(out.full());
    out.put("f");
    EXPECT_EQ(out.view(), "abcdef");
}

TEST(TextOutTest, ASpentStepBudgetCountsAsFull) {
    TextOut out;
    // Exactly step_budget steps succeed; the next one fails and the output counts as full though
    // nothing was written, until clear().
    for (uint32_t i = 0; i < TextOut::step_budget; ++i) ASSERT_TRUE(out.spend_step());
    EXPECT_FALSE(out.spend_step());
    EXPECT_TRUE(out.full());
    out.clear();
    EXPECT_FALSE(out.full());
}
