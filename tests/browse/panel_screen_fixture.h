#pragma once
// Panels on an in-memory screen: keys go straight to a panel's handle_key,
// answers to its prompts are typed beforehand, and the panels it hands
// over are kept here in place of the session manager.

#include <memory>
#include <string>
#include <vector>

#include "browse/panel.h"
#include "tui/screen_fixture.h"

class PanelScreenTest : public ScreenTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Lines "0", "1", ... or the given texts, on a panel titled "t".
    static std::unique_ptr<Panel> numbered(int count);
    static std::unique_ptr<Panel> with_lines(const std::vector<std::string>& texts);

    // Types `answers` for the prompts the key asks, then gives the key to
    // the panel with the status line ready, as the main loop would.
    int32_t press(Panel& panel, int key, const std::string& answers = "");
    // An Esc that the key decoder takes as Esc alone.
    void type_esc();
    // What the main loop draws before waiting for a key.
    static void draw_all(const Panel& panel);
    // Every line's text in order, and the indices of the tagged lines.
    static std::vector<std::string> texts(const Panel& panel);
    static std::vector<int> tagged(const Panel& panel);
    std::string status() const { return trimmed(2); }

    // Panels handed over through the push hook, oldest first.
    static std::vector<std::unique_ptr<Panel>> pushed;
};
