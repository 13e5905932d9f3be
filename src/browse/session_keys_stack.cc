// The session keys that switch, copy and list sessions and leave panels.

#include <cstdio>
#include <cstring>

#include "browse/browser_seams.h"
#include "browse/line_text.h"
#include "browse/panel.h"
#include "browse/session_keys.h"
#include "browse/session_stacks.h"
#include "mem/address_space.h"
#include "tui/screen.h"
#include "tui/slide_matchers.h"

namespace {

constexpr int rule_width = 79;

// Session 3 gives "--- session 3 ---" with dashes up to column 79; a negative number gives the
// plain rule. The label is copied without its terminator, so the dashes after it remain part of
// the string.
SharedStr session_rule(int session) {
    char rule[rule_width + 1];
    std::memset(rule, '-', rule_width);
    rule[rule_width] = '\0';
    if (session >= 0) {
        char label[16];
        const int n = std::snprintf(label, sizeof label, " session %u ", unsigned(session));
        std::memcpy(rule + 3, label, std::size_t(n));
    }
    return SharedStr(rule);
}

// The stack from the starting panel up.
int bottom_first(Panel* top, Panel** out) {
    // Panels link only downwards, so the stack is counted first and then filled in from the end:
    // with C on B on A, out[2] is C and out[0] is A. `out` needs room for stack_level_max + 1
    // pointers.
    int n = 0;
    for (Panel* p = top; p; p = p->below) ++n;
    int i = n;
    for (Panel* p = top; p; p = p->below) out[--i] = p;
    return n;
}

} // namespace

int leave_panel(const SessionKey&) {
    const int session = sessions().current_session;
    Panel* top = sessions().stacks[session];
    // The starting panel has nothing below it and is never removed here.
    if (top && top->below) delete pop(session);
    return 1;
}

int back_to_start(const SessionKey& row) {
    const int session = sessions().current_session;
    while (sessions().stacks[session] && sessions().stacks[session]->below) delete pop(session);
    show_status(row.message);
    return 1;
}

int copy_session(const SessionKey& row) {
    SessionStacks& s = sessions();
    // Both numbers start as 1, so this also catches a browser that has not changed session yet.
    if (s.previous_session == s.current_session) {
        show_status("no previous session");
        return 1;
    }
    static Panel* from[stack_level_max + 1];
    // Previous and current differ here, so deleting the current stack below leaves the collected
    // pointers valid.
    const int n = bottom_first(s.stacks[s.previous_session], from);
    delete_stack(s.current_session);
    // Copies go in from the bottom up: the first becomes the level 0 panel that push needs, and
    // push then sets the links and levels of the others.
    for (int i = 0; i < n; ++i) {
        Panel* copy = from[i]->clone();
        if (i == 0)
            set_start_panel(copy, s.current_session);
        else
            push(copy);
    }
    char message[64];
    std::snprintf(message, sizeof message, row.message, unsigned(s.previous_session));
    show_status(message);
    return 1;
}

// Lists each stack from the top down. The new panel is pushed only after the list is built, so it
// does not appear in it.
int open_sessions_panel(const SessionKey&) {
    Panel* panel = make_text_panel("sessions");
    for (int i = 0; i < session_total; ++i) {
        panel->add_line(new LineText(session_rule(i)));
        for (Panel* p = sessions().stacks[i]; p; p = p->below)
            panel->add_line(new LineText(SharedStr("  ") + p->title_prefix() + p->title));
    }
    panel->add_line(new LineText(session_rule(-1)));
    panel->add_line(new LineText("Note: this list only valid at time of creation"));
    push(panel);
    return 1;
}

int open_sections_panel(const SessionKey&) {
    Panel* panel = make_text_panel("memory sections");
    for (MemSection* m = address_space().sections.head(); m; m = static_cast<MemSection*>(m->next))
        panel->add_line(make_mem_section_line(*m));
    push(panel);
    return 1;
}

int open_matchers_panel(const SessionKey&) {
    Panel* panel = make_text_panel("power address slide matchers");
    for (int i = 0; i < slide_matcher_count; ++i) panel->add_line(make_slide_matcher_line(i));
    push(panel);
    return 1;
}
