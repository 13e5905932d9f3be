#pragma once
// Data panels over parsed definitions and placed bytes, on an in-memory
// screen: keys go straight to a panel's handle_key with the answers to its
// questions typed beforehand; slide state, matchers, command joins and the
// panels handed over start fresh in every test.

#include <memory>
#include <string>
#include <vector>

#include "browse/panel_data_commands.h"
#include "browse_fixture.h"
#include "tui/memory_backend.h"

class DataPanelTest : public BrowseTest {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Types `answers`, then gives the key to the panel with the status line
    // cleared, as the main loop would.
    int32_t press(Panel& panel, int key, const std::string& answers = "");
    // An Esc that the key decoder takes as Esc alone.
    void type_esc();
    std::string status() const { return trimmed(2); }
    std::string trimmed(int row) const;
    // Matcher n as a plain pattern, or as an ERE with `ere`.
    static void set_matcher(int n, const char* text, bool ere = false);

    std::unique_ptr<MemoryBackend> term;
    // Panels handed over through the push hook, oldest first.
    static std::vector<std::unique_ptr<Panel>> pushed;
    // The contexts the data command joins were called with, by command
    // letter ($ ? @ C).
    struct Call {
        char command;
        PanelContext context;
    };
    static std::vector<Call> calls;
};
