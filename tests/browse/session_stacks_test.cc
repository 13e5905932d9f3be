/*
 * Checks how panels are linked into session stacks and who frees them. Tests fill a session with
 * set_start_panel(), then push() and pop() on the current one, which is session 1 after
 * delete_all_sessions(). The stacks own what they hold, and a shared count of live panels shows
 * whether one was lost.
 */
#include <gtest/gtest.h>

#include "base/hooks.h"
#include "browse/panel.h"
#include "browse/session_stacks.h"

namespace {

// Counts the panels of its kind alive, so a lost or leaked panel shows.
class CountedPanel final : public Panel {
  public:
    static inline int alive = 0;
    CountedPanel() { ++alive; }
    ~CountedPanel() override { --alive; }
};

class SessionStacksTest : public ::testing::Test {
  protected:
    void SetUp() override { delete_all_sessions(); }
    void TearDown() override {
        // Has to come before the count is checked, since panels still stacked are alive.
        delete_all_sessions();
        remove_push_hook();
        EXPECT_EQ(CountedPanel::alive, 0);
    }
};

} // namespace

TEST_F(SessionStacksTest, PushSetsBelowSessionAndLevelAndPopUndoesIt) {
    for (int i = 0; i < session_total; ++i) set_start_panel(new CountedPanel, i);
    Panel* start = sessions().stacks[1];
    EXPECT_EQ(start->session, 1);
    EXPECT_EQ(start->level, 0);
    Panel* opened = new CountedPanel;
    push(opened);
    EXPECT_EQ(current_panel(), opened);
    EXPECT_EQ(opened->below, start);
    EXPECT_EQ(opened->session, 1);
    EXPECT_EQ(opened->level, 1);
    EXPECT_EQ(pop(1), opened);
    EXPECT_EQ(current_panel(), start);
    // pop() hands the panel back to the caller, who has to delete it.
    delete opened;
}

TEST_F(SessionStacksTest, AFullStackDiscardsTheNewPanel) {
    set_start_panel(new CountedPanel, 1);
    // The starting panel is level 0, so these pushes fill levels 1 to stack_level_max, one panel
    // more than the maximum level.
    for (int i = 0; i < stack_level_max; ++i) push(new CountedPanel);
    Panel* top = current_panel();
    EXPECT_EQ(top->level, stack_level_max);
    EXPECT_EQ(CountedPanel::alive, stack_level_max + 1);
    push(new CountedPanel);
    EXPECT_EQ(current_panel(), top);
    EXPECT_EQ(CountedPanel::alive, stack_level_max + 1);
}

TEST_F(SessionStacksTest, SetStartPanelReplacesTheWholeStack) {
    set_start_panel(new CountedPanel, 1);
    push(new CountedPanel);
    push(new CountedPanel);
    Panel* fresh = new CountedPanel;
    set_start_panel(fresh, 1);
    EXPECT_EQ(CountedPanel::alive, 1);
    EXPECT_EQ(current_panel(), fresh);
    EXPECT_EQ(fresh->below, nullptr);
}

TEST_F(SessionStacksTest, LowerLayersPushThroughTheHook) {
    set_start_panel(new CountedPanel, 1);
    install_push_hook();
    Panel* opened = new CountedPanel;
    hooks().push_panel(opened);
    EXPECT_EQ(current_panel(), opened);
    // Also clears the pointer, so a lower layer can test it for null.
    remove_push_hook();
    EXPECT_EQ(hooks().push_panel, nullptr);
}
