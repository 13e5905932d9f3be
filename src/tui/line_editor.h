#pragma once
// The state of the status-line text editor. handle_key changes the state and
// says what the screen needs; prompt_text draws it.

#include <string>

class LineEditor {
  public:
    static constexpr int max_length = 200;

    struct Effect {
        enum Kind { nothing, show, erase } kind = nothing;
        std::string shown;     // for show: the text of the typed character
        int erase_columns = 0; // for erase: the columns it took
    };

    // `prompt_length` is the column where the text starts.
    LineEditor(int prompt_length, int max, int columns);

    // Any key but Enter and Esc, which end the editing.
    Effect handle_key(int key);

    // The line must be drawn again from `first` when it scrolled.
    bool needs_redraw() const { return first_ != drawn_first_; }
    void mark_drawn() { drawn_first_ = first_; }

    // The screen column of character k.
    int screen_col(int k) const { return col_[0] + col_[k] - col_[first_]; }
    int table_col(int k) const { return col_[k]; }
    int first() const { return first_; }
    int cursor() const { return cursor_; }
    int stored() const { return stored_; }
    char at(int k) const { return text_[k]; }
    // The text up to the cursor: what Enter returns.
    std::string text() const { return std::string(text_, std::size_t(cursor_)); }

  private:
    Effect type(unsigned char c);
    Effect back();

    char text_[max_length] = {};
    int col_[max_length + 1] = {};
    int max_;
    int columns_;
    int cursor_ = 0;
    int stored_ = 0;
    int first_ = 0;
    int drawn_first_ = 0;
};
