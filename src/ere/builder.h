// Turns an expression tree into an automaton without empty moves.
#pragma once

#include "ere/automaton.h"
#include "ere/syntax.h"

namespace ere {

// Fails with kTooComplex when either automaton outgrows its fixed block.
// Without markers capturing groups are built as plain ones: the same matches,
// fewer states, for searches that need no captures.
[[nodiscard]] bool build_automaton(const Node* root, bool markers, Automaton& out, int* error);

} // namespace ere
