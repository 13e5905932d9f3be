#pragma once
// The session key table: the keys that are not tied to one panel, as rows
// of {key, handler, messages}, grouped as the help file groups them.

#include <cstdint>

#include "base/settings.h"

struct SessionKey;
// 0 when the user has chosen to leave the browser, else 1.
using SessionKeyHandler = int (*)(const SessionKey& row);

struct SessionKey {
    int key;
    SessionKeyHandler handler;
    const char* message = nullptr; // shown when a setting goes on, or the only one
    const char* other = nullptr;   // shown when it goes off
    bool Settings::*flag = nullptr;
    uint32_t value = 0; // an index base, a colour scheme, a matcher number
};

// The row of `key`, or nullptr when no row binds it.
const SessionKey* find_session_key(int key);
// Every row, for the help file's check: `count` is set to their number.
const SessionKey* session_key_rows(int& count);

// The handlers, by group. Sessions and their stacks (session_keys_stack.cc):
int leave_panel(const SessionKey& row);
int back_to_start(const SessionKey& row);
int copy_session(const SessionKey& row);
int open_sessions_panel(const SessionKey& row);
int open_sections_panel(const SessionKey& row);
int open_matchers_panel(const SessionKey& row);
// Display settings (session_keys_view.cc):
int toggle_setting(const SessionKey& row);
int set_index_base(const SessionKey& row);
int set_colour_scheme(const SessionKey& row);
int ask_step_delta(const SessionKey& row);
int ask_max_depth(const SessionKey& row);
int ask_max_lines(const SessionKey& row);
// Data, memory and refreshing (session_keys_data.cc):
int give_matcher(const SessionKey& row);
int evaluate_key(const SessionKey& row);
int show_def_key(const SessionKey& row);
int show_code_key(const SessionKey& row);
int disassembler_options(const SessionKey& row);
int refresh_data(const SessionKey& row);
int refresh_screen_only(const SessionKey& row);
int rotate_forward(const SessionKey& row);
int rotate_backward(const SessionKey& row);
int auto_refresh(const SessionKey& row);
int save_all(const SessionKey& row);
// Files, the shell, leaving and the terminal (session_keys_host.cc):
int open_help(const SessionKey& row);
int open_inifile(const SessionKey& row);
int open_file_asking(const SessionKey& row);
int shell_command(const SessionKey& row);
int leave_browser(const SessionKey& row);
int screen_resized(const SessionKey& row);
