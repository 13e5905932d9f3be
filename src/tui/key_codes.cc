/*
 * Turns key codes into the readable names used for key bindings. A code from 0 to 255 is named as
 * a byte; a larger one is split into modifier bits, which build the prefix, and a base, which
 * picks the name. Whatever has no name comes out in hexadecimal.
 */
#include "tui/key_codes.h"

#include "base/char_class.h"

#include <cstdio>

namespace {
// Indexed by code minus key_left, so the order must follow the constants from key_left to
// key_resize.
const char* const cursor_key_names[] = {"Left",   "Right",  "Up",     "Down",   "Home",
                                        "End",    "PgUp",   "PgDn",   "Insert", "Delete",
                                        "Key10a", "Key10b", "Key10c", "Key10d", "Resize"};

std::string hex_name(int code) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%02x", unsigned(code));
    return text;
}

std::string byte_name(int code) {
    // These cases come before the Ctrl range because Tab, Enter and Backspace (9, 13, 8) also lie
    // within 1 to 26.
    switch (code) {
    case key_tab:
        return "Tab";
    case key_enter:
        return "Enter";
    case key_esc:
        return "Esc";
    case key_backspace:
    case key_delete_char:
        return "Backspace";
    case ' ':
        return "Space";
    }
    if (code >= 1 && code <= 26) return std::string("Ctrl-") + char('A' + code - 1);
    if (is_print(code)) return std::string(1, char(code));
    return hex_name(code);
}
} // namespace

std::string key_name(int code) {
    if (code == key_meta_other) return "Meta";
    if (code >= 0 && code <= 0xff) return byte_name(code);
    int base = code & ~key_modifiers;
    std::string prefix;
    if (code & key_shift) prefix += "Shift+";
    if (code & key_ctrl_mod) prefix += "Ctrl+";
    if (code & key_alt) prefix += "Alt+";
    if (code < 0 || code > (key_modifiers | 0xfff)) return hex_name(code);
    // Only Alt alone carries a letter or digit: 0x4054 has base 0x54 and gives "Alt+T", 0x4001
    // gives "Alt+1".
    if (code & key_alt && !(code & (key_shift | key_ctrl_mod))) {
        if (base <= 9) return prefix + char('0' + base);
        if (is_upper(base)) return prefix + char(base);
    }
    if (base >= key_left && base <= key_resize) return prefix + cursor_key_names[base - key_left];
    if (base >= key_f(1) && base <= key_f(12)) return prefix + "F" + std::to_string(base - 0x200);
    return hex_name(code);
}
