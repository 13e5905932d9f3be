/*
 * Holds the nodes of a pattern's tree and computes the least length a node can match by a
 * recursive walk over its operands.
 */
#include "ere/syntax.h"

#include <algorithm>

namespace ere {

// Nodes are allocated one by one, so pointers in kids stay valid as nodes_ grows, until the Tree
// is destroyed.
Node* Tree::make(NodeKind kind) {
    nodes_.push_back(std::make_unique<Node>());
    nodes_.back()->kind = kind;
    return nodes_.back().get();
}

// One node shared by all trees, so callers must not modify it.
Node* Tree::empty() {
    static Node shared;
    return &shared;
}

namespace {

// Sums and products saturate: a count of a count of a count can exceed size_t.
constexpr std::size_t kHuge = static_cast<std::size_t>(-1) / 2;

// Both operands must be at most kHuge; their sum is then below the size_t maximum and cannot wrap
// before it is clamped.
std::size_t add(std::size_t a, std::size_t b) {
    return std::min(a + b, kHuge);
}

std::size_t times(std::size_t a, std::size_t b) {
    if (a == 0 || b == 0) return 0;
    return a > kHuge / b ? kHuge : a * b;
}

} // namespace

std::size_t min_length(const Node* node) {
    switch (node->kind) {
    case NodeKind::Char:
    case NodeKind::NotChar:
    case NodeKind::Set:
    case NodeKind::Word:
    case NodeKind::NotWord:
    case NodeKind::Digit:
    case NodeKind::NotDigit:
    case NodeKind::Space:
    case NodeKind::NotSpace:
    case NodeKind::Any:
        return 1;
    case NodeKind::String:
        return node->text.size();
    case NodeKind::Concatenation: {
        std::size_t sum = 0;
        for (const Node* kid : node->kids) sum = add(sum, min_length(kid));
        return sum;
    }
    case NodeKind::Alternation: {
        std::size_t least = kHuge;
        for (const Node* kid : node->kids) least = std::min(least, min_length(kid));
        return least;
    }
    case NodeKind::Plus:
    case NodeKind::Group:
        return min_length(node->kids[0]);
    case NodeKind::Repeat:
        // For {2,5} over a three-character string this gives 2 * 3 = 6.
        return times(static_cast<std::size_t>(node->min), min_length(node->kids[0]));
    default:
        return 0;
    }
}

} // namespace ere
