/*
 * Keeps the typed text, a table of the column where each character starts, and the first visible
 * character. Each key changes these and returns the small screen update needed; when the view
 * scrolls it returns nothing, and the caller redraws instead.
 */
#include "tui/line_editor.h"

#include "tui/key_codes.h"
#include "tui/screen.h"

LineEditor::LineEditor(int prompt_length, int max, int columns)
    : max_(max < 0            ? 0
           : max > max_length ? max_length
                              : max),
      columns_(columns) {
    col_[0] = prompt_length;
}

LineEditor::Effect LineEditor::handle_key(int key) {
    // Moving right types the stored character again, which also recomputes its column.
    if (key == key_right)
        return cursor_ < stored_ ? type(static_cast<unsigned char>(text_[cursor_])) : Effect{};
    if (key == key_left || key == key_backspace || key == key_delete_char) return back();
    if (key >= 0 && key <= 0xff && cursor_ < max_) return type(static_cast<unsigned char>(key));
    return {};
}

LineEditor::Effect LineEditor::type(unsigned char c) {
    Effect effect;
    text_[cursor_] = char(c);
    col_[cursor_ + 1] = col_[cursor_] + char_width(c, col_[cursor_]);
    // The column after the character must also be on screen, for the cursor: with 80 columns,
    // ending at 79 shows and ending at 80 scrolls.
    if (screen_col(cursor_ + 1) < columns_) {
        effect.kind = Effect::show;
        effect.shown = char_shown(c, col_[cursor_]);
    } else {
        // Bounded by the new character itself, for a prompt as wide as the screen.
        while (screen_col(cursor_ + 1) >= columns_ && first_ < cursor_ + 1) ++first_;
    }
    ++cursor_;
    if (stored_ < cursor_) stored_ = cursor_;
    return effect;
}

LineEditor::Effect LineEditor::back() {
    if (cursor_ == 0) return {};
    --cursor_;
    const int edge = columns_ - 8;
    // In a scrolled line, earlier characters come back until the cursor reaches the edge, column
    // 72 of 80, or nothing is hidden. first_ has then changed, so a redraw replaces the erase.
    if (first_ > 0 && screen_col(cursor_) < edge) {
        while (first_ > 0 && screen_col(cursor_) < edge) --first_;
        return {};
    }
    Effect effect;
    effect.kind = Effect::erase;
    effect.erase_columns = col_[cursor_ + 1] - col_[cursor_];
    return effect;
}
