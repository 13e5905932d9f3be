#pragma once
// Writing changed memory sections back, after asking the user.

#include <cstdio>

class MemSection;

// Asks "save changes to %s: " for a modified section and saves it on yes.
// 1 when it is unmodified, on no, and after a good save; 0 on Esc or a
// failed save (each with its message on the status line).
int save_section_asking(MemSection& section);
// The same for every section of the address space in turn, ending at the
// first 0; with all answered, shows "no unsaved changes to memory sections".
int save_all_asking();

// Without a screen, just before the process ends: asks "save changes to %s: "
// on `out` for each modified section and reads the answer lines from `in`.
// An answer starting with n (or the end of input) leaves the file as it
// was; any other saves, and a failed save says "can't save %s" and asks
// again. Returns the number of sections left unsaved.
int save_all_asking_on_line(std::FILE* in, std::FILE* out);
