// Reads a pattern into an expression tree.
#pragma once

#include "ere/syntax.h"

namespace ere {

// Deepest expression tree accepted; deeper nesting is "too complex", so that
// the walks over the tree cannot exhaust the stack.
constexpr int kMaxDepth = 200;

struct ParsedPattern {
    Node* root = nullptr; // owned by the tree
    bool has_backref = false;
};

// fold_case lower-cases every character the pattern admits. On failure sets
// *error to one code.
[[nodiscard]] bool parse_pattern(const char* pattern, bool fold_case, Tree& tree,
                                 ParsedPattern& out, int* error);

} // namespace ere
