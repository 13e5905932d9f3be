#pragma once
// The ten sessions of the browser: each a stack of panels, its starting
// panel at level 0, and which of them is on the screen.

class Panel;

inline constexpr int session_total = 10;
// Levels 0 to stack_level_max: at most 999 panels in one stack.
inline constexpr int stack_level_max = 998;

struct SessionStacks {
    int current_session = 1;
    int previous_session = 1;
    Panel* stacks[session_total] = {}; // owned: the top of each stack
};

// The single instance.
SessionStacks& sessions();

// Makes `panel` (now owned) the only panel of `session`, deleting what the
// stack held before.
void set_start_panel(Panel* panel, int session);
// Puts `panel` (now owned) on top of the current session's stack; onto a
// full stack it is deleted instead.
void push(Panel* panel);
// Takes the top panel off the stack of `session`; the caller deletes it.
Panel* pop(int session);
// The top panel of the current session.
Panel* current_panel();
// Deletes every panel of `session`; its stack is empty afterwards.
void delete_stack(int session);
// Deletes every panel of every session, and goes back to session 1.
void delete_all_sessions();
// Installs push as the push_panel hook of base/hooks.h, so lower layers can
// open panels; remove_push_hook takes it away again.
void install_push_hook();
void remove_push_hook();
