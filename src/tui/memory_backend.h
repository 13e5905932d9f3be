#pragma once
// A terminal kept in memory: a grid of characters, a grid of what each cell
// was drawn with, and key bytes from a script, so that prompts, panels and
// the browser are tested without a terminal.

#include "tui/scripted_input.h"
#include "tui/terminal_backend.h"

#include <string>
#include <utility>
#include <vector>

class MemoryBackend : public TerminalBackend {
  public:
    MemoryBackend(int columns, int lines, bool colour = true);

    // What a cell was drawn with: the colour pair and bold with colour,
    // standout without.
    static constexpr int bold_bit = 0x100;
    static constexpr int standout_bit = 0x200;
    static int cell_look(int pair, bool bold) { return pair | (bold ? bold_bit : 0); }

    bool start() override;
    void stop() override;
    int columns() const override { return columns_; }
    int lines() const override { return lines_; }
    bool start_colours() override { return colour_; }
    void define_pair(int pair, int foreground, int background) override;
    void use_pair(int pair, bool bold) override;
    void attributes_off() override {
        look_ = 0;
        ++look_changes_;
    }
    void standout_on() override {
        look_ |= standout_bit;
        ++look_changes_;
    }
    void move(int row, int col) override;
    void write(const char* text, std::size_t length) override;
    void erase() override;
    void refresh() override {
        ++refreshes_;
        refresh_cursor_ = {cursor_row_, cursor_col_};
    }
    int read_byte(int timeout_ms) override { return input.read_byte(timeout_ms); }
    int64_t now_ms() override { return input.now_ms(); }

    // The grid row as text (trailing spaces kept), and every row joined by
    // line ends with trailing spaces dropped.
    std::string row_text(int row) const;
    std::string screen_text() const;
    int look_at(int row, int col) const { return looks_[std::size_t(row * columns_ + col)]; }
    int cursor_row() const { return cursor_row_; }
    int cursor_col() const { return cursor_col_; }
    int refreshes() const { return refreshes_; }
    // Where the cursor stood at the last refresh: row, column.
    std::pair<int, int> refresh_cursor() const { return refresh_cursor_; }
    int look_changes() const { return look_changes_; }
    bool running() const { return running_; }
    int starts() const { return starts_; }
    // The foreground and background a pair was defined with; -1 when never.
    std::pair<int, int> pair_colours(int pair) const;
    // Makes the next start fail (as an unknown terminal would).
    void fail_next_start() { fail_start_ = true; }
    void resize_to(int columns, int lines);

    ScriptedInput input;

  private:
    int columns_, lines_;
    bool colour_;
    std::vector<char> chars_;
    std::vector<int> looks_;
    std::vector<std::pair<int, int>> pairs_;
    int look_ = 0;
    int cursor_row_ = 0, cursor_col_ = 0;
    int refreshes_ = 0;
    std::pair<int, int> refresh_cursor_{-1, -1};
    int look_changes_ = 0;
    int starts_ = 0;
    bool running_ = false;
    bool fail_start_ = false;
};
