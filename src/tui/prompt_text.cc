/*
 * Reads a line of text on screen row 2. The LineEditor holds the state and this loop draws it:
 * each key yields an effect to show or erase, or a changed first character that calls for a
 * redraw.
 */
#include "tui/key_codes.h"
#include "tui/line_editor.h"
#include "tui/prompts.h"
#include "tui/screen.h"

#include <cstring>

namespace {
// The characters from `first` up to the cursor, as far as the row goes.
void redraw(const LineEditor& editor, int prompt_length) {
    move_to(prompt_length, 2);
    for (int k = editor.first(); k < editor.cursor(); ++k) {
        std::string shown =
            char_shown(static_cast<unsigned char>(editor.at(k)), editor.table_col(k));
        // A character that would not fit whole is left out, so output does not run past the row.
        if (screen_col() + int(shown.size()) > screen_columns()) break;
        put_text(shown.c_str(), shown.size());
    }
    clear_to_eol();
}
} // namespace

int prompt_text(const char* prompt, char* buffer, int max) {
    if (max > LineEditor::max_length) max = LineEditor::max_length;
    if (max < 0) max = 0;
    const int prompt_length = int(std::strlen(prompt));
    move_to_row(2);
    put_text(prompt,
             std::size_t(prompt_length < screen_columns() ? prompt_length : screen_columns()));
    clear_to_eol();
    move_to(prompt_length, 2);
    set_cursor_mode(cursor_at_position);
    LineEditor editor(prompt_length, max, screen_columns());
    int key;
    while ((key = get_key()) != key_enter && key != key_esc) {
        LineEditor::Effect effect = editor.handle_key(key);
        if (effect.kind == LineEditor::Effect::show) {
            put_text(effect.shown.c_str(), effect.shown.size());
        } else if (effect.kind == LineEditor::Effect::erase) {
            // Each round steps back, blanks one column and steps back again, so a character two
            // columns wide needs two rounds.
            for (int n = 0; n < effect.erase_columns; ++n) put_text_cooked("\b \b");
        }
        if (editor.needs_redraw()) {
            redraw(editor, prompt_length);
            editor.mark_drawn();
        }
    }
    set_cursor_mode(cursor_parked);
    move_to_row(2);
    clear_to_eol();
    refresh_screen();
    if (key == key_esc) {
        // Esc gives an empty string and 0, while Enter on an empty line gives an empty string and
        // 1.
        buffer[0] = '\0';
        return 0;
    }
    std::string text = editor.text();
    // Copies the terminating null too, so the buffer needs max + 1 bytes. Characters to the right
    // of the cursor are not returned.
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return 1;
}
