/*
 * Runs the whole browser loop on keys typed ahead, then inspects the screen, sessions and hooks. A
 * script that leaves the browser makes run_browser return null with the screen stopped, while one
 * that runs out throws and keeps the last screen for checking. Problems at the start come back as
 * text instead.
 */
#include <stdexcept>

#include "base/hooks.h"
#include "browse/panel.h"
#include "browser_fixture.h"
#include "tui/key_codes.h"
#include "tui/screen.h"

namespace {

// Takes every key it is given, or none, and keeps the last.
class KeyTakingPanel final : public Panel {
  public:
    explicit KeyTakingPanel(bool takes) : takes_(takes) {}
    // A true result ends the key here; false lets dispatch_key go on to the browser's own
    // commands.
    int32_t handle_key(int key) override {
        last_key = key;
        return takes_;
    }
    int last_key = 0;

  private:
    bool takes_;
};

class RunBrowserTest : public BrowserTest {
  protected:
    // The browser on a fresh screen of the given size, with `typed` as the
    // whole key script; a script that runs dry ends the run with an
    // exception, leaving the screen as it was then.
    const char* run(const std::string& typed, int columns = 80, int lines = 24,
                    bool fail_start = false) {
        parse(R"(def main { n32 "a"; n32 "b"; })");
        place(0, {1, 0, 0, 0, 2, 0, 0, 0});
        term = std::make_unique<MemoryBackend>(columns, lines);
        // This has to be set before run_browser, which is what starts the terminal.
        if (fail_start) term->fail_next_start();
        install_backend(term.get());
        term->input.type(typed);
        return run_browser(start_values());
    }
};

} // namespace

TEST_F(RunBrowserTest, StartProblemsAreReturned) {
    EXPECT_STREQ(run("", 80, 24, true), "can't initialise screen");
    EXPECT_FALSE(term->running());
    // Each run defines main and places bytes at 0 again, so the earlier ones are cleared first.
    BrowseTest::reset_all();
    EXPECT_STREQ(run("", 39, 24), "screen too thin");
    EXPECT_FALSE(term->running());
    BrowseTest::reset_all();
    EXPECT_STREQ(run("", 80, 5), "screen has too few lines");
    EXPECT_FALSE(term->running());
}

TEST_F(RunBrowserTest, ARequiredSizeTheTerminalLacksCannotStart) {
    parse(R"(def main { n8 "a"; })");
    term = std::make_unique<MemoryBackend>(80, 24);
    install_backend(term.get());
    BrowserStart values = start_values();
    // The terminal has only 80 columns, so a required width of 100 can't be met.
    values.width = 100;
    EXPECT_STREQ(run_browser(values), "can't initialise screen");
    EXPECT_FALSE(term->running());
}

TEST_F(RunBrowserTest, FirstScreenShowsTheBannerOnSessionOne) {
    EXPECT_THROW(run(""), std::runtime_error);
    EXPECT_EQ(row(2), "Kelvane for Linux");
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    EXPECT_EQ(row(0).rfind("members of main at 0x00000000", 0), 0u) << row(0);
    EXPECT_EQ(sessions().current_session, 1);
    EXPECT_EQ(sessions().previous_session, 1);
    for (int i = 0; i < session_total; ++i) {
        ASSERT_NE(sessions().stacks[i], nullptr);
        EXPECT_EQ(sessions().stacks[i]->session, i);
        EXPECT_EQ(sessions().stacks[i]->level, 0);
    }
    EXPECT_NE(hooks().push_panel, nullptr);
    // The cursor waits in the bottom-right corner.
    EXPECT_EQ(term->refresh_cursor(), std::make_pair(23, 79));
}

TEST_F(RunBrowserTest, AMessageStaysUntilTheNextKey) {
    EXPECT_THROW(run("A"), std::runtime_error);
    EXPECT_EQ(row(2), "addresses shown");
    BrowseTest::reset_all();
    // A run ended by the exception leaves its panels on the stacks, so they are deleted before the
    // next run builds new ones.
    delete_all_sessions();
    EXPECT_THROW(run("Ar"), std::runtime_error);
    EXPECT_EQ(row(2), "refreshed screen");
}

TEST_F(RunBrowserTest, LeavingEndsTheRunAndReleasesTheSessions) {
    // The literal is split because a hex escape takes in every hex digit after it, so the 2 would
    // otherwise become part of the Esc code.
    EXPECT_EQ(run("\x1b"
                  "2q\r"),
              nullptr);
    EXPECT_FALSE(term->running());
    EXPECT_TRUE(term->input.exhausted());
    for (Panel* top : sessions().stacks) EXPECT_EQ(top, nullptr);
    EXPECT_EQ(hooks().push_panel, nullptr);
}

TEST_F(BrowserTest, ThePanelSeesKeysFirstAndF3AsEnter) {
    start();
    auto* taking = new KeyTakingPanel(true);
    push(taking);
    EXPECT_EQ(press('A'), "");
    EXPECT_FALSE(settings().show_addresses);
    press(key_f(3));
    EXPECT_EQ(taking->last_key, key_enter);
    // pop hands the panel back and the test deletes it. The second panel stays on the stack until
    // TearDown.
    delete pop(1);
    auto* passing = new KeyTakingPanel(false);
    push(passing);
    EXPECT_EQ(press('A'), "addresses shown");
    EXPECT_EQ(passing->last_key, 'A');
}

TEST_F(RunBrowserTest, AResizeThatAPromptReadIsAnsweredAfterIt) {
    parse(R"(def main { n32 "a"; })");
    place(0, {1, 0, 0, 0});
    term = std::make_unique<MemoryBackend>(80, 24);
    install_backend(term.get());
    term->input.type("?");
    // The resize sits between the ? and the answer, so it is the prompt that reads it; the message
    // must still appear once the prompt is done.
    term->input.resize();
    term->input.type("1\r\r");
    EXPECT_THROW(run_browser(start_values()), std::runtime_error);
    EXPECT_EQ(row(2), "resized");
    // While the browser runs, a fatal error can still offer to save.
    EXPECT_NE(hooks().save_before_exit, nullptr);
    // The exception cut the run short before it could remove the hook, so the test clears it to
    // keep it out of later tests.
    hooks().save_before_exit = nullptr;
}

TEST_F(RunBrowserTest, LeavingRemovesTheOfferToSaveOnAFatalError) {
    EXPECT_EQ(run("q\r"), nullptr);
    EXPECT_EQ(hooks().save_before_exit, nullptr);
}
