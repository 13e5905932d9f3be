// The expression tree a pattern parses into.
#pragma once

#include "ere/char_set.h"

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace ere {

// ORDER NodeKind: the single-step kinds come first, see is_single_step.
enum class NodeKind : unsigned char {
    Char,
    NotChar,
    String,
    Set,
    Word,
    NotWord,
    Digit,
    NotDigit,
    Space,
    NotSpace,
    Any,
    Bol,
    Eol,
    WordStart,
    WordEnd,
    InWord,
    WordBoundary,
    BackRef,
    Empty,
    Optional,
    Plus,
    Star,
    Repeat,
    Alternation,
    Concatenation,
    Group,
};

constexpr bool is_single_step(NodeKind kind) {
    return kind <= NodeKind::BackRef;
}

constexpr int kUnbounded = -1;

struct Node {
    NodeKind kind = NodeKind::Empty;
    bool capture = false;    // Group: carries capture markers
    unsigned char ch = 0;    // Char, NotChar; BackRef: capture index 0 to 8
    int depth = 1;           // height of the subtree, bounded to keep walks shallow
    int min = 0;             // Repeat
    int max = 0;             // Repeat; kUnbounded for {m,}
    std::string text;        // String: 2 to 254 characters
    CharSet set;             // Set
    std::vector<Node*> kids; // operands, not owned; n-ary for Alternation and Concatenation
};

// Owns every node of one pattern except the shared empty node.
class Tree {
  public:
    Node* make(NodeKind kind);
    static Node* empty();

  private:
    std::vector<std::unique_ptr<Node>> nodes_;
};

// Least number of characters any match of the node can have.
std::size_t min_length(const Node* node);

} // namespace ere
