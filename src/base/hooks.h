#pragma once
// The one place where lower layers call upward. The screen and the browser
// install these hooks; without them each call does nothing, so the print
// mode and the tests never reach a terminal.

class Panel;

struct Hooks {
    // Puts the terminal back before the process ends.
    void (*restore_terminal)() = nullptr;
    // True when the user has asked a long operation to stop (Esc).
    bool (*interrupted)() = nullptr;
    // Shows a message on the status line.
    void (*show_status)(const char* text) = nullptr;
    // Hands a new panel, which the callee then owns, to the current session.
    void (*push_panel)(Panel* panel) = nullptr;
    // Offers, without a screen, to save unsaved changes before the process
    // ends on an error.
    void (*save_before_exit)() = nullptr;
};

// The installed hooks: set a member to install it, reset to Hooks{} to
// remove them all.
Hooks& hooks();

// Restores the terminal if a screen is active; harmless otherwise.
void restore_terminal();
// True when the user asked to stop a long operation; false without a screen.
bool interrupted();
// Shows `text` on the status line, if there is one.
void status_message(const char* text);
// Offers to save unsaved changes, if anything can have them.
void save_before_exit();
