/*
 * Binds keys to handlers through one constant table, whose rows also carry the messages, settings
 * flag or number that the handler reads. find_session_key looks a key up, and a handler takes its
 * own row as argument, so one function can serve many keys: toggle_setting flips whichever flag
 * the row names. What the two strings mean is up to the handler; ask_max_depth shows the first for
 * 0 and the second for values above 64.
 */
#include <iterator>

#include "browse/session_keys.h"
#include "tui/key_codes.h"

namespace {

// The flag is a pointer to member, which toggle_setting applies to settings(). It shows `on` when
// the new value is true and `off` when it is false, so both strings are needed.
constexpr SessionKey toggle(int key, bool Settings::*flag, const char* on, const char* off) {
    return {key, toggle_setting, on, off, flag};
}
// `message` may be left out only for a handler that does not show it, such as give_matcher;
// set_index_base and set_colour_scheme pass it straight to show_status.
constexpr SessionKey valued(int key, SessionKeyHandler handler, uint32_t value,
                            const char* message = nullptr) {
    return {key, handler, message, nullptr, nullptr, value};
}
// Function keys count from 1 but matcher numbers from 0: n = 1 gives 0 and n = 12 gives 11.
constexpr SessionKey shift_f(int n) {
    return valued(key_shift + key_f(n), give_matcher, uint32_t(n - 1));
}

// Letter case matters: 'R' and 'r' are separate rows. The string for copy_session is a printf
// format and must keep its single %u.
constexpr SessionKey rows[] = {
    // Sessions and panels.
    {key_esc, leave_panel},
    {key_f(4), leave_panel},
    {key_alt_letter('Z'), back_to_start, "back to initial nesting level"},
    {key_alt_letter('C'), copy_session, "copied session %u"},
    {key_alt_letter('K'), open_sessions_panel},
    {key_alt_letter('F'), open_sections_panel},
    {key_alt_letter('M'), open_matchers_panel},

    // Display settings.
    toggle('A', &Settings::show_addresses, "addresses shown", "addresses not shown"),
    toggle('O', &Settings::show_offsets, "offsets shown", "offsets not shown"),
    toggle('L', &Settings::show_lengths, "lengths shown", "lengths not shown"),
    toggle('I', &Settings::show_indices, "indices shown", "indices not shown"),
    valued(key_alt_letter('A'), set_index_base, index_ascii, "indices shown in ASCII"),
    valued(key_alt_letter('E'), set_index_base, index_ebcdic, "indices shown in EBCDIC"),
    valued(key_alt_letter('B'), set_index_base, index_binary, "indices shown in binary"),
    valued(key_alt_letter('O'), set_index_base, index_octal, "indices shown in octal"),
    valued(key_alt_letter('D'), set_index_base, index_decimal, "indices shown in decimal"),
    valued(key_alt_letter('H'), set_index_base, index_hex, "indices shown in hex"),
    toggle(key_alt_letter('Y'), &Settings::symbolic_addresses, "addresses shown symbolic",
           "addresses shown in hex"),
    toggle(key_alt_letter('J'), &Settings::lj_long_form, "lj shown in long form",
           "lj shown in short form"),
    toggle('&', &Settings::show_pointer_values, "pointer values shown", "pointer values not shown"),
    toggle('|', &Settings::show_map_bars, "mappings show with |s", "mappings not shown with |s"),
    toggle('Y', &Settings::disasm_stop_on_symbol, "disassembly stops when symbolic address changes",
           "disassembly does not stop when symbolic address changes"),
    valued(key_alt + key_f(1), set_colour_scheme, 0, "changed colour scheme"),
    valued(key_alt + key_f(2), set_colour_scheme, 1, "changed colour scheme"),
    valued(key_alt + key_f(3), set_colour_scheme, 2, "changed colour scheme"),
    valued(key_alt + key_f(4), set_colour_scheme, 3, "changed colour scheme"),
    {'#', ask_step_delta},
    {'%', ask_max_depth, "too shallow", "too deep"},
    {'^', ask_max_lines, "too few", "too many"},

    // Data, memory and refreshing.
    shift_f(1),
    shift_f(2),
    shift_f(3),
    shift_f(4),
    shift_f(5),
    shift_f(6),
    shift_f(7),
    shift_f(8),
    shift_f(9),
    shift_f(10),
    shift_f(11),
    shift_f(12),
    {'?', evaluate_key},
    {'@', show_def_key},
    {'C', show_code_key},
    {'D', disassembler_options, "no disassembler installed"},
    {'R', refresh_data, "refreshed data and screen"},
    {'r', refresh_screen_only, "refreshed screen"},
    {key_ctrl('U'), rotate_forward},
    {key_ctrl('V'), rotate_backward},
    {key_alt_letter('U'), auto_refresh, "auto-refreshing stopped"},
    {key_alt_letter('W'), save_all},

    // Files, the shell, leaving, the terminal.
    {key_f(1), open_help, "can't locate help file"},
    {key_f(2), open_inifile, "can't locate initialisation file"},
    {key_alt_letter('V'), open_file_asking},
    {'!', shell_command, "executed ok", "error executing command"},
    {'q', leave_browser},
    {key_alt_letter('X'), leave_browser},
    {key_resize, screen_resized, "resized"},
};

} // namespace

// Scans in table order, so of two rows with the same key the first would win. The pointer leads
// into static storage and stays valid.
const SessionKey* find_session_key(int key) {
    for (const SessionKey& row : rows)
        if (row.key == key) return &row;
    return nullptr;
}

// The count is taken from the array itself, so a new row is included without further change.
const SessionKey* session_key_rows(int& count) {
    count = int(std::size(rows));
    return rows;
}
