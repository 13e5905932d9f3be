#pragma once
// Two hooks that the screen installs so that lower layers never call the
// terminal: one restores the terminal before the process ends, the other
// tells long operations whether the user has pressed Esc.

using RestoreTerminalHook = void (*)();
using InterruptedHook = bool (*)();

void set_restore_terminal_hook(RestoreTerminalHook hook);
void set_interrupted_hook(InterruptedHook hook);

// Restores the terminal if a screen is active; harmless otherwise.
void restore_terminal();
// True when the user asked to stop a long operation; false without a screen.
bool interrupted();
