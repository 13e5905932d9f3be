#pragma once
// The end of the process on an error nothing can recover from: the terminal
// restored, then "zv: ", the message (cut at 255 characters) and a line end
// on standard error, status 1.

[[noreturn]] void fatal_exit(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Installed first thing at start-up: an allocation that fails anywhere
// restores the terminal and ends with "out of memory".
void install_out_of_memory_handler();
