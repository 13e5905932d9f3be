#pragma once
// The browser's sessions started on an in-memory screen over a small def,
// with every session starting on it; keys go through dispatch_key.

#include <memory>
#include <string>

#include "browse/browser.h"
#include "browse_fixture.h"
#include "tui/memory_backend.h"

class BrowserTest : public BrowseTest {
  protected:
    void TearDown() override;

    // Parses `defs`, places `bytes` at 0 and starts every session on def
    // main at 0 on a screen of the given size.
    void start(const std::string& defs = R"(def main { n32 "a"; n32 "b"; })",
               std::vector<uint8_t> bytes = {1, 0, 0, 0, 2, 0, 0, 0}, int columns = 80,
               int lines = 24);
    BrowserStart start_values() const;
    // Types `typed` for the prompts the key asks, dispatches the key and
    // gives the status line without trailing spaces.
    std::string press(int key, const std::string& typed = "");
    // Types a lone Esc, which the decoder takes as one only after its wait.
    void type_esc();
    std::string row(int r) const;
    // The depth of the current session's stack.
    static int depth(int session);

    std::unique_ptr<MemoryBackend> term;
    int last_result = 1;
};
