/*
 * Simulates a terminal on two parallel grids, one of characters and one of looks, both indexed by
 * row times columns plus column. Writing stamps the current look on each cell and advances the
 * cursor, while counters record starts and look changes for tests to inspect.
 */
#include "tui/memory_backend.h"

#include <algorithm>

MemoryBackend::MemoryBackend(int columns, int lines, bool colour)
    : columns_(columns), lines_(lines), colour_(colour), pairs_(64, {-1, -1}) {
    resize_to(columns, lines);
}

// Both grids are blanked rather than copied over, and the cursor goes home; colour pairs and the
// current look stay.
void MemoryBackend::resize_to(int columns, int lines) {
    columns_ = columns;
    lines_ = lines;
    chars_.assign(std::size_t(columns_ * lines_), ' ');
    looks_.assign(chars_.size(), 0);
    cursor_row_ = cursor_col_ = 0;
}

bool MemoryBackend::start() {
    if (fail_start_) {
        // The failure is used up here, so the following start succeeds.
        fail_start_ = false;
        return false;
    }
    running_ = true;
    ++starts_;
    look_ = 0;
    return true;
}

void MemoryBackend::stop() {
    running_ = false;
}

void MemoryBackend::define_pair(int pair, int foreground, int background) {
    if (pair >= 0 && pair < int(pairs_.size()))
        pairs_[std::size_t(pair)] = {foreground, background};
}

std::pair<int, int> MemoryBackend::pair_colours(int pair) const {
    return pair >= 0 && pair < int(pairs_.size()) ? pairs_[std::size_t(pair)]
                                                  : std::pair<int, int>{-1, -1};
}

void MemoryBackend::use_pair(int pair, bool bold) {
    // Replaces the whole look, so an earlier standout bit is lost.
    look_ = cell_look(pair, bold);
    ++look_changes_;
}

void MemoryBackend::move(int row, int col) {
    // A position outside the grid is ignored and the cursor stays where it was.
    if (row < 0 || row >= lines_ || col < 0 || col >= columns_) return;
    cursor_row_ = row;
    cursor_col_ = col;
}

void MemoryBackend::write(const char* text, std::size_t length) {
    for (std::size_t i = 0; i < length; ++i) {
        if (cursor_row_ >= lines_) return;
        auto cell = std::size_t(cursor_row_ * columns_ + cursor_col_);
        chars_[cell] = text[i];
        looks_[cell] = look_;
        // Text wraps at the right edge: on 80 columns, a character written at column 79 leaves the
        // cursor at column 0 of the next row. In the last row the rest of the text is dropped.
        if (++cursor_col_ == columns_) {
            // The bottom-right cell is written, but the position stays there.
            if (cursor_row_ == lines_ - 1) {
                cursor_col_ = columns_ - 1;
                return;
            }
            cursor_col_ = 0;
            ++cursor_row_;
        }
    }
}

// Leaves the cursor and the current look alone.
void MemoryBackend::erase() {
    std::fill(chars_.begin(), chars_.end(), ' ');
    std::fill(looks_.begin(), looks_.end(), 0);
}

std::string MemoryBackend::row_text(int row) const {
    if (row < 0 || row >= lines_) return {};
    auto begin = chars_.begin() + row * columns_;
    return std::string(begin, begin + columns_);
}

std::string MemoryBackend::screen_text() const {
    std::string out;
    for (int row = 0; row < lines_; ++row) {
        std::string text = row_text(row);
        // For a blank row the search gives npos, and npos + 1 wraps to 0, so the whole row is
        // erased.
        text.erase(text.find_last_not_of(' ') + 1);
        out += text;
        out += '\n';
    }
    return out;
}
