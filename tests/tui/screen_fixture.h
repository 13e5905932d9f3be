#pragma once
// A screen started on an in-memory terminal, with fresh Settings, stopped
// and removed after each test.

#include "base/settings.h"
#include "tui/memory_backend.h"
#include "tui/screen.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

class ScreenTest : public ::testing::Test {
  protected:
    void SetUp() override { settings() = Settings{}; }
    void TearDown() override {
        screen_stop();
        install_backend(nullptr);
        settings() = Settings{};
    }

    // Starts an 80 x 24 screen unless the test wants another.
    MemoryBackend& start(int columns = 80, int lines = 24, bool colour = true) {
        term = std::make_unique<MemoryBackend>(columns, lines, colour);
        install_backend(term.get());
        EXPECT_TRUE(screen_start(0, 0));
        return *term;
    }
    std::string row(int r) const { return term->row_text(r); }
    // The row without its trailing spaces.
    std::string trimmed(int r) const {
        std::string text = term->row_text(r);
        return text.erase(text.find_last_not_of(' ') + 1);
    }
    // What a cell shows a word as, on this terminal.
    int look_of(int word) const {
        int fg = word & 7, bg = (word >> 4) & 7;
        return MemoryBackend::cell_look((7 - fg) * 8 + bg, fg == 6);
    }

    std::unique_ptr<MemoryBackend> term;
};
