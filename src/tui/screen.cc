/*
 * Keeps one write position and attribute for the process's terminal and mirrors them to the
 * installed backend. Text goes out at the tracked position, which then advances and wraps as the
 * terminal does, and becomes visible at a refresh or key wait. Keys come through a decoder with a
 * one-key lookahead shared by the peeking, reading and interrupt-polling calls. A backend must be
 * installed before the screen starts; starting sets the sizes that drawing relies on and installs
 * the hooks, and stopping takes the hooks out again.
 */
#include "tui/screen.h"

#include "base/assert.h"
#include "base/hooks.h"
#include "tui/key_codes.h"
#include "tui/key_decoder.h"
#include "tui/terminal_backend.h"

#include <cstring>
#include <memory>

namespace {
// The one terminal of the process, as this layer tracks it.
struct TerminalState {
    TerminalBackend* backend = nullptr; // not owned
    std::unique_ptr<KeyDecoder> decoder;
    int screen_columns = 0;
    int screen_lines = 0;
    int row = 0;
    int col = 0;
    int cursor_mode = cursor_at_position;
    // No attribute word equals -1, so the first one set after a start reaches the backend.
    int current_attribute = -1;
    bool has_colour = false;
    // One screen row of spaces, from which clear_to_eol writes as many as it needs.
    std::string blank_line;
    // Set while pending_key holds a key that was peeked at but not yet taken.
    bool pending = false;
    int pending_key = 0;
    // Stays true from the first successful start on, while `active` follows whether the screen is
    // up now.
    bool started = false;
    bool active = false;
    // A resize was read since the screen started: whoever read it (a
    // prompt, a long operation polling for Esc) may not have acted on it.
    bool resized = false;
};

TerminalState& term() {
    static TerminalState state;
    return state;
}

TerminalBackend& backend() {
    ZV_ASSERT(term().backend);
    return *term().backend;
}

// The terminal's colour numbers of black, blue, green, cyan, red, magenta,
// brown and white.
constexpr int terminal_colour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// White on black, 7 on 0, comes out as pair 0, which curses reserves for its default colours;
// screen_start therefore does not define it. Black on white gives 7 * 8 + 7 = 63, the highest
// pair.
constexpr int colour_pair(int foreground, int background) {
    return (7 - foreground) * 8 + background;
}

void sync_position() {
    backend().move(term().row, term().col);
}

// Moves the terminal's cursor but not the tracked position, so unpark_cursor can put it back where
// writing continues.
void park_cursor() {
    if (term().cursor_mode == cursor_parked)
        backend().move(term().screen_lines - 1, term().screen_columns - 1);
}

void unpark_cursor() {
    if (term().cursor_mode == cursor_parked) sync_position();
}

// With 80 columns, 5 characters from column 78 reach 83, which becomes column 3 of the next row.
// Filling a row exactly leads to column 0 of the next. The row is not held to the screen's height.
void advance(std::size_t n) {
    TerminalState& t = term();
    long col = t.col + long(n);
    if (col >= t.screen_columns && t.screen_columns > 0) {
        t.row += int(col / t.screen_columns);
        col %= t.screen_columns;
    }
    t.col = int(col);
}

void status_hook(const char* text) {
    show_status(text);
}

void install_hooks() {
    hooks().restore_terminal = screen_stop;
    hooks().interrupted = key_interrupted;
    hooks().show_status = status_hook;
}

void remove_hooks() {
    hooks().restore_terminal = nullptr;
    hooks().interrupted = nullptr;
    hooks().show_status = nullptr;
}
} // namespace

void install_backend(TerminalBackend* backend) {
    TerminalState& t = term();
    t.backend = backend;
    // The backend is passed twice, once as the source of bytes and once as the clock.
    t.decoder = backend ? std::make_unique<KeyDecoder>(*backend, *backend) : nullptr;
    // A key peeked from the previous backend must not be delivered as input of the new one.
    t.pending = false;
}

TerminalBackend* installed_backend() {
    return term().backend;
}

bool screen_start(int width, int height) {
    TerminalState& t = term();
    if (!backend().start()) return false;
    // A size mismatch is found before any tracked state changes, and the backend is stopped again
    // so that a false return leaves the terminal released.
    if ((width != 0 && width != backend().columns()) ||
        (height != 0 && height != backend().lines())) {
        backend().stop();
        return false;
    }
    t.has_colour = backend().start_colours();
    if (t.has_colour) {
        for (int f = 0; f < 8; ++f)
            for (int b = 0; b < 8; ++b)
                if (colour_pair(f, b) != 0)
                    backend().define_pair(colour_pair(f, b), terminal_colour[f],
                                          terminal_colour[b]);
    }
    t.screen_columns = backend().columns();
    t.screen_lines = backend().lines();
    t.resized = false;
    t.blank_line.assign(std::size_t(t.screen_columns > 0 ? t.screen_columns : 0), ' ');
    t.row = t.col = 0;
    // Forgetting the old attribute makes the next call reach the backend even when the word is the
    // one set before the stop.
    t.current_attribute = -1;
    set_attribute(0x007);
    set_cursor_mode(cursor_at_position);
    clear_screen();
    refresh_screen();
    t.started = t.active = true;
    install_hooks();
    return true;
}

void screen_stop() {
    TerminalState& t = term();
    if (!t.started || !t.active) return;
    // Cleared before anything is drawn, so a nested call, such as one through the restore_terminal
    // hook, returns at once.
    t.active = false;
    remove_hooks();
    set_attribute(0x007);
    set_cursor_mode(cursor_at_position);
    clear_screen();
    refresh_screen();
    backend().stop();
}

const char* screen_size_problem() {
    const TerminalState& t = term();
    if (t.screen_columns < 40) return "screen too thin";
    if (t.screen_columns > 240) return "screen too wide";
    if (t.screen_lines <= 5) return "screen has too few lines";
    if (t.screen_lines > 150) return "screen has too many lines";
    return nullptr;
}

int screen_columns() {
    return term().screen_columns;
}
int screen_lines() {
    return term().screen_lines;
}
int screen_row() {
    return term().row;
}
int screen_col() {
    return term().col;
}
bool screen_has_colour() {
    return term().has_colour;
}
int current_attribute() {
    return term().current_attribute;
}

// Bits 0 to 2 are the foreground, 4 to 6 the background and 8 to 10 the class used without colour.
// 0x016 is brown on blue: pair (7 - 6) * 8 + 1 = 9, in bold because the foreground is 6. An
// unchanged word sends nothing to the backend.
void set_attribute(int word) {
    TerminalState& t = term();
    if (word == t.current_attribute) return;
    if (t.has_colour) {
        int foreground = word & 7;
        backend().use_pair(colour_pair(foreground, (word >> 4) & 7), foreground == 6);
    } else {
        // Only class 2 shows, as standout.
        if (((t.current_attribute >> 8) & 7) == 2) backend().attributes_off();
        if (((word >> 8) & 7) == 2) backend().standout_on();
    }
    t.current_attribute = word;
}

// Takes effect at the next refresh or key wait, where the cursor is parked or left alone.
void set_cursor_mode(int mode) {
    term().cursor_mode = mode;
}

void move_to(int col, int row) {
    term().col = col;
    term().row = row;
    sync_position();
}

void move_to_row(int row) {
    move_to(0, row);
}

void clear_screen() {
    backend().erase();
    move_to(0, 0);
}

void put_text(const char* text, std::size_t length) {
    // The backend writes at its own position, so it is moved first; the second sync brings it back
    // to the tracked position whatever the write left behind.
    sync_position();
    backend().write(text, length);
    advance(length);
    sync_position();
}

void put_text(const char* text) {
    put_text(text, std::strlen(text));
}

void put_char(char c) {
    put_text(&c, 1);
}

void put_text_cooked(const char* text) {
    for (; *text; ++text) {
        char c = *text;
        if (c == '\n') {
            move_to(0, term().row + 1);
        } else if (c == '\t') {
            // The width is taken once, before put_char moves the column: a Tab at column 5 writes
            // 3 spaces.
            for (int n = char_width('\t', term().col); n > 0; --n) put_char(' ');
        } else if (c == '\b') {
            // Steps back without erasing, and stays put at column 0.
            if (term().col > 0) move_to(term().col - 1, term().row);
        } else {
            put_char(c);
        }
    }
}

void clear_to_eol() {
    TerminalState& t = term();
    int n = t.screen_columns - t.col;
    // The backend ignores a move to a row off the screen, so the blanks would land wherever it
    // last stood.
    if (n <= 0 || t.row < 0 || t.row >= t.screen_lines) return;
    sync_position();
    backend().write(t.blank_line.data(), std::size_t(n));
    sync_position();
}

void put_line(const char* text) {
    std::size_t length = std::strlen(text);
    auto columns = std::size_t(term().screen_columns);
    // Text that fills the row moves the write position to the next row, where clear_to_eol would
    // wipe the wrong line; hence the strict comparison.
    if (length < columns) {
        put_text(text, length);
        clear_to_eol();
    } else {
        put_text(text, columns);
    }
}

void show_status(const char* text) {
    move_to_row(2);
    put_line(text);
}

void refresh_screen() {
    park_cursor();
    backend().refresh();
    unpark_cursor();
}

int char_width(unsigned char c, int col) {
    return c == '\t' ? 8 - col % 8 : 1;
}

std::string char_shown(unsigned char c, int col) {
    if (c == '\t') return std::string(std::size_t(char_width(c, col)), ' ');
    if (c >= 32 && c <= 126) return std::string(1, char(c));
    return ".";
}

int get_key() {
    TerminalState& t = term();
    // Output is flushed before waiting, so the user sees what the key is to answer.
    park_cursor();
    backend().refresh();
    int key;
    if (t.pending) {
        t.pending = false;
        key = t.pending_key;
    } else {
        key = t.decoder->next_key();
    }
    unpark_cursor();
    // Also covers a resize that peek_key read earlier and kept as the pending key.
    if (key == key_resize) t.resized = true;
    return key;
}

bool take_unanswered_resize() {
    const bool resized = term().resized;
    term().resized = false;
    return resized;
}

int peek_key() {
    TerminalState& t = term();
    // Repeated peeks give the same key until get_key or key_interrupted takes it.
    if (t.pending) return t.pending_key;
    if (!t.decoder->queue_empty()) {
        // Bytes left over from an earlier sequence are keys already waiting.
        t.pending_key = t.decoder->next_key();
        t.pending = true;
        return t.pending_key;
    }
    park_cursor();
    int byte = backend().read_byte(0);
    unpark_cursor();
    if (byte == ByteSource::no_input) return 0;
    int key = key_resize;
    // A resize report is not a byte and must bypass the decoder. Any real byte goes through it, so
    // that an escape sequence comes out as one key.
    if (byte != ByteSource::resize_report) {
        t.decoder->push_byte(static_cast<unsigned char>(byte));
        key = t.decoder->next_key();
    }
    t.pending = true;
    t.pending_key = key;
    return key;
}

bool key_interrupted() {
    TerminalState& t = term();
    int key = peek_key();
    // Tests the flag and not the key, since peek_key returns 0 when nothing waits. Keys other than
    // Esc are dropped here, but a resize is remembered for take_unanswered_resize.
    if (!t.pending) return false;
    t.pending = false;
    if (key == key_resize) t.resized = true;
    return key == key_esc;
}
