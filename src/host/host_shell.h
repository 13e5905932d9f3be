#pragma once
// Running a shell command on the terminal, and pausing.

#include <string>

void sleep_ms(unsigned n);
// $SHELL, or "sh".
std::string user_shell();
// Runs `command` (the user's shell when empty) with the standard streams on
// /dev/tty; with `pause`, waits for return afterwards. False only when the
// command interpreter could not be started. `exit_status`, when given,
// receives the command's exit status (-1 when it did not exit normally).
bool shell_out(const char* command, bool pause, int* exit_status = nullptr);
