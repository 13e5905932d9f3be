#pragma once
// The interactive browser: the screen, the ten sessions' starting panels,
// and the loop that draws the current panel and dispatches each key.

#include <cstdint>

#include "browse/session_stacks.h"

struct Defn;
struct Field;

struct BrowserSession {
    Defn* def = nullptr; // not owned
    uint64_t address = 0;
    const Field* field = nullptr; // not owned, may be absent
};

// What start-up hands to the browser.
struct BrowserStart {
    int width = 0; // 0: any
    int height = 0;
    bool restricted = false;
    const char* program_path = "";      // not owned
    const char* inifile_path = nullptr; // not owned, may be absent
    BrowserSession sessions[session_total];
    int start_detail = 0;
};

// Runs the browser on the installed terminal backend until the user leaves:
// nullptr then, or the text of a start problem.
const char* run_browser(const BrowserStart& start);
// Steps of run_browser on a started screen: the start-up values into
// Settings, the ten starting panels on session 1, and the push hook.
void start_sessions(const BrowserStart& start);
// One key, as the main loop gives it: 0 when the user has chosen to leave,
// else 1.
int dispatch_key(int key);
// Draws the current panel and dispatches keys until one says leave.
void main_loop();
