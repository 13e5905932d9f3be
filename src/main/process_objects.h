#pragma once
// The process-wide objects, made in one place at start-up.

// Makes the settings, the symbol table, the definition tables and the
// address space with its extension list, in that order, and has them put
// back in reverse at exit, fatal exits included.
void create_process_objects();
