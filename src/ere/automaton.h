// The automaton without empty moves that the matcher walks.
#pragma once

#include "ere/char_set.h"

#include <cstdint>
#include <vector>

namespace ere {

constexpr int kMaxStates = 500;
constexpr int kMaxTransitions = 1500;

// ORDER ArcKind: the zero-width kinds follow Empty, see is_zero_width.
enum class ArcKind : unsigned char {
    Char,
    NotChar,
    String,
    Any,
    Set,
    Word,
    NotWord,
    Digit,
    NotDigit,
    Space,
    NotSpace,
    Empty,
    Bol,
    Eol,
    WordStart,
    WordEnd,
    InWord,
    WordBoundary,
    GroupStart,
    GroupEnd,
    BackRef,
};

constexpr bool is_zero_width(ArcKind kind) {
    return kind > ArcKind::Empty && kind < ArcKind::BackRef;
}

// One transition. The operand is ch (character, back-reference index) or
// data (the literal string or the set, owned by the expression tree).
struct Arc {
    ArcKind kind = ArcKind::Empty;
    unsigned char ch = 0;
    std::uint16_t target = 0;
    std::uint32_t length = 0; // String
    const void* data = nullptr;

    const CharSet& set() const { return *static_cast<const CharSet*>(data); }
    const char* text() const { return static_cast<const char*>(data); }
};

// States numbered from 0 (the start state); the transitions of state s are
// arcs[first[s]] up to arcs[first[s + 1]], in the order the matcher tries them.
struct Automaton {
    std::vector<std::uint32_t> first;
    std::vector<unsigned char> accepting;
    std::vector<Arc> arcs;

    int state_count() const { return static_cast<int>(accepting.size()); }
};

} // namespace ere
