#pragma once
// The key codes that get_key delivers, and their names. Free of curses, so
// every layer may bind keys by name.

#include <string>

// 0 to 255 are the bytes themselves.
inline constexpr int key_tab = 9;
inline constexpr int key_enter = 13; // carriage return: the screen runs without newline translation
inline constexpr int key_esc = 27;
inline constexpr int key_backspace = 8;
inline constexpr int key_delete_char = 127; // the other byte a Backspace key sends

// Ctrl-A to Ctrl-Z are the bytes 1 to 26.
constexpr int key_ctrl(char letter) {
    return letter - 'A' + 1;
}

inline constexpr int key_left = 0x100;
inline constexpr int key_right = 0x101;
inline constexpr int key_up = 0x102;
inline constexpr int key_down = 0x103;
inline constexpr int key_home = 0x104;
inline constexpr int key_end = 0x105;
inline constexpr int key_pgup = 0x106;
inline constexpr int key_pgdn = 0x107;
inline constexpr int key_insert = 0x108;
inline constexpr int key_delete = 0x109;
// Four further keys that the escape table gives only with Ctrl or Alt.
inline constexpr int key_extra_1 = 0x10a;
inline constexpr int key_extra_2 = 0x10b;
inline constexpr int key_extra_3 = 0x10c;
inline constexpr int key_extra_4 = 0x10d;
// The terminal changed size.
inline constexpr int key_resize = 0x10e;

// F1 to F12: key_f(1) to key_f(12).
constexpr int key_f(int n) {
    return 0x200 + n;
}

inline constexpr int key_shift = 0x1000;
inline constexpr int key_ctrl_mod = 0x2000;
inline constexpr int key_alt = 0x4000;
inline constexpr int key_modifiers = key_shift | key_ctrl_mod | key_alt;

// Alt with a letter is always the upper-case letter; Alt with a digit is the
// digit's value.
constexpr int key_alt_letter(char upper) {
    return key_alt + upper;
}
constexpr int key_alt_digit(int value) {
    return key_alt + value;
}

// A byte from 0x80 to 0xff that is neither a meta letter nor a meta digit.
inline constexpr int key_meta_other = -1;

// A readable name: "a", "Space", "Enter", "Ctrl-A", "Up", "Shift+F1",
// "Ctrl+Alt+PgDn", "Alt+T", "Alt+1", "Resize", "Meta".
std::string key_name(int code);
