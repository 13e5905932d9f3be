#include "base/fatal.h"
#include "base/hooks.h"

#include <cstdio>
#include <gtest/gtest.h>

namespace {
void say_restored() {
    std::fputs("[restored]", stderr);
}
void say_asked() {
    std::fputs("[asked]", stderr);
}
} // namespace

TEST(FatalExitTest, OffersToSaveAfterTheMessageOnAPlainTerminal) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            hooks().restore_terminal = say_restored;
            hooks().save_before_exit = say_asked;
            fatal_exit("out of %s", "memory");
        },
        ::testing::ExitedWithCode(1), "^\\[restored\\]zv: out of memory\n\\[asked\\]$");
    // The hooks above were set in the child process, so here the message stands alone.
    EXPECT_EXIT(fatal_exit("bad"), ::testing::ExitedWithCode(1), "^zv: bad\n$");
}
