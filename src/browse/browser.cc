/*
 * Runs the interactive session: run_browser starts the screen, fills the sessions, enters
 * main_loop and tears everything down afterwards. The loop draws the current panel, waits for a
 * key and passes it to dispatch_key, which offers it to the panel, then to the session digits,
 * then to the table of session keys. Only a handler from that table can return the 0 that ends the
 * loop. The current session number is shared state, so a switch shows at the next draw.
 */
#include "browse/browser.h"

#include <cstdio>

#include "base/hooks.h"
#include "base/settings.h"
#include "browse/browser_seams.h"
#include "browse/panel_data.h"
#include "browse/panel_opening.h"
#include "browse/session_keys.h"
#include "browse/start_panel.h"
#include "tui/byte_range_commands.h"
#include "tui/colour_schemes.h"
#include "tui/key_codes.h"
#include "tui/save_asking.h"
#include "tui/screen.h"

namespace {

constexpr int status_row = 2;

void show_banner() {
    char banner[64];
    std::snprintf(banner, sizeof banner, "Kelvane for %s", "Linux");
    show_status(banner);
}

// Alt+0 to Alt+9; false for any other key.
bool switch_session(int key) {
    // The range test and the subtraction below rely on the ten digit codes being consecutive.
    if (key < key_alt_digit(0) || key > key_alt_digit(9)) return false;
    SessionStacks& s = sessions();
    const int to = key - key_alt_digit(0);
    char message[48];
    if (to == s.current_session) {
        std::snprintf(message, sizeof message, "already on session %u", unsigned(to));
    } else {
        s.previous_session = s.current_session;
        s.current_session = to;
        std::snprintf(message, sizeof message, "switching to session %u", unsigned(to));
    }
    show_status(message);
    return true;
}

// The next key; a resize that a prompt or a long operation read, and so did
// not answer, comes first.
int next_key() {
    if (take_unanswered_resize()) return key_resize;
    const int key = get_key();
    // This resize is about to be answered, so its pending mark is taken too; left set, it would be
    // reported again on the next call.
    if (key == key_resize) (void)take_unanswered_resize();
    return key;
}

void save_before_fatal_exit() {
    save_all_asking_on_line(stdin, stderr);
}

} // namespace

int dispatch_key(int key) {
    // Translated before any lookup, so panels and session keys see F3 as Enter.
    if (key == key_f(3)) key = key_enter;
    if (Panel* top = current_panel(); top && top->handle_key(key)) return 1;
    if (switch_session(key)) return 1;
    if (const SessionKey* row = find_session_key(key)) return row->handler(*row);
    show_status("keystroke not valid at this time");
    return 1;
}

void main_loop() {
    for (;;) {
        if (Panel* top = current_panel()) draw_current_panel(*top);
        set_cursor_mode(cursor_parked);
        refresh_screen();
        const int key = next_key();
        // The status row is cleared after the key arrives and before it is handled, so the last
        // message stays readable until then and a new one isn't wiped.
        move_to_row(status_row);
        set_attribute(bar_colour());
        clear_to_eol();
        if (!dispatch_key(key)) return;
    }
}

void start_sessions(const BrowserStart& start) {
    Settings& s = settings();
    s.restricted = start.restricted;
    s.program_path = start.program_path;
    s.inifile_path = start.inifile_path;
    for (int i = 0; i < session_total; ++i) {
        const BrowserSession& from = start.sessions[i];
        set_start_panel(make_start_panel(from.def, from.address, from.field, start.start_detail),
                        i);
    }
    sessions().current_session = sessions().previous_session = 1;
    install_push_hook();
    install_panel_makers();
}

const char* run_browser(const BrowserStart& start) {
    if (!screen_start(start.width, start.height)) return "can't initialise screen";
    if (const char* problem = screen_size_problem()) {
        screen_stop();
        return problem;
    }
    set_cursor_mode(cursor_parked);
    set_attribute(bar_colour());
    move_to_row(0);
    clear_to_eol();
    move_to_row(1);
    clear_to_eol();
    show_banner();

    start_sessions(start);
    hooks().save_before_exit = save_before_fatal_exit;

    main_loop();

    // Removed before the sessions and the screen go, so the hook can't run on a half-dismantled
    // state.
    hooks().save_before_exit = nullptr;
    remove_push_hook();
    release_memory_clipboard();
    delete_all_sessions();
    screen_stop();
    return nullptr;
}
