/*
 * Keeps each session's panels as a linked list through Panel::below, with only the top stored. A
 * session needs set_start_panel before push can add to it. The stacks own their panels; pop hands
 * ownership to the caller.
 */
#include "browse/session_stacks.h"

#include "base/hooks.h"
#include "browse/panel.h"

SessionStacks& sessions() {
    static SessionStacks instance;
    return instance;
}

void set_start_panel(Panel* panel, int session) {
    // `panel` must not already be in this stack, or it would be deleted here before use.
    delete_stack(session);
    panel->session = session;
    panel->level = 0;
    panel->below = nullptr;
    sessions().stacks[session] = panel;
}

void push(Panel* panel) {
    SessionStacks& s = sessions();
    Panel* top = s.stacks[s.current_session];
    // Without a starting panel the new one is deleted too.
    if (!top || top->level >= stack_level_max) {
        delete panel;
        return;
    }
    panel->below = top;
    panel->session = top->session;
    panel->level = top->level + 1;
    s.stacks[s.current_session] = panel;
}

Panel* pop(int session) {
    Panel* top = sessions().stacks[session];
    if (top) sessions().stacks[session] = top->below;
    return top;
}

Panel* current_panel() {
    return sessions().stacks[sessions().current_session];
}

void delete_stack(int session) {
    while (Panel* top = pop(session)) delete top;
}

void delete_all_sessions() {
    for (int i = 0; i < session_total; ++i) delete_stack(i);
    sessions().current_session = sessions().previous_session = 1;
}

void install_push_hook() {
    hooks().push_panel = push;
}

void remove_push_hook() {
    hooks().push_panel = nullptr;
}
