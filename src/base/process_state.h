#pragma once
// The process-wide objects (settings, symbol table, definition tables,
// address space and its extensions, disassembler) come and go together.
// Each accessor registers how to put its object back into its start-up
// state the first time it is used; start-up makes them in the design's
// order, and one reset, used at exit and by every test fixture, undoes them
// in reverse (sections before their extensions, the address space before
// the definitions its fields name).

// Registers `reset` to run on reset_process_state; called once per object.
void on_process_reset(void (*reset)());
// Runs every registered reset, the last registered first. The objects stay
// usable afterwards, as at start-up.
void reset_process_state();
