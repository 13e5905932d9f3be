/*
 * Checks key_name against a table that pairs key codes with their display names, from plain
 * characters to modified function keys.
 */
#include "tui/key_codes.h"

#include <gtest/gtest.h>

// Added modifiers print in the order Shift, Ctrl, Alt. 8 and 127 share one name, and codes without
// a name, such as 0 and 0x300, come out in hex.
TEST(KeyName, NamesEveryKind) {
    const struct {
        int code;
        const char* name;
    } cases[] = {
        {'a', "a"},
        {' ', "Space"},
        {key_enter, "Enter"},
        {key_tab, "Tab"},
        {key_esc, "Esc"},
        {8, "Backspace"},
        {127, "Backspace"},
        {key_ctrl('C'), "Ctrl-C"},
        {0, "0x00"},
        {0xe1, "0xe1"},
        {key_meta_other, "Meta"},
        {key_up, "Up"},
        {key_resize, "Resize"},
        {key_f(12), "F12"},
        {key_shift + key_f(1), "Shift+F1"},
        {key_ctrl_mod + key_home, "Ctrl+Home"},
        {key_alt + key_up, "Alt+Up"},
        {key_shift + key_ctrl_mod + key_alt + key_pgdn, "Shift+Ctrl+Alt+PgDn"},
        {key_alt_letter('T'), "Alt+T"},
        {key_alt_digit(0), "Alt+0"},
        {key_alt_digit(9), "Alt+9"},
        {key_ctrl_mod + key_extra_1, "Ctrl+Key10a"},
        {0x300, "0x300"},
    };
    for (const auto& c : cases) EXPECT_EQ(key_name(c.code), c.name) << c.code;
}
