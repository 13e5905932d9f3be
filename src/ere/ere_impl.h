// The compiled expression behind the opaque Ere of ere.h.
#pragma once

#include "ere/automaton.h"
#include "ere/ere.h"
#include "ere/syntax.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ere {

constexpr std::size_t kNoPos = static_cast<std::size_t>(-1);
constexpr std::uint32_t kNoArc = static_cast<std::uint32_t>(-1);

// Grows a scratch vector to hold at least n elements.
template <class T> void ensure(std::vector<T>& v, std::size_t n) {
    if (v.size() < n) v.resize(std::max(n, v.size() * 2));
}

struct MemoFrame {
    std::uint32_t next, end; // transitions still to try
    std::size_t pos;
};

struct PathFrame {
    std::uint32_t state;
    std::uint32_t tried; // transitions tried so far
    std::size_t pos;
    std::uint32_t via; // the transition that led here, kNoArc for the root
    bool leaf;
    std::size_t saved_guard;
    int saved_count;
    int saved_level;
};

// One capture level: the captures recorded inside one group (or the top).
struct Level {
    int parent;
    int count;
    EreCapture span[9];
};

// Working memory of the matcher, kept between searches so that a search
// allocates only while it meets a longer text than any before.
struct Scratch {
    std::vector<std::uint64_t> visited;
    std::vector<MemoFrame> memo_stack;
    std::vector<PathFrame> path_stack;
    std::vector<Level> levels;
    std::vector<std::size_t> guard; // per transition: the position it is followed at
    std::vector<std::size_t> open_starts;
};

// Which bytes can begin a match, to skip start positions quickly.
struct StartBytes {
    bool anchored = false; // only the start of the text can begin a match
    bool any = true;       // every position may begin a match
    int only = -1;         // the one byte that can, if there is just one
    bool can[256] = {};
    // States that have every transition of the start state: once one of them
    // was explored at a position without a match, so was the start.
    std::vector<std::uint16_t> covers;
};

StartBytes start_bytes(const Automaton& automaton);

} // namespace ere

struct Ere {
    ere::Tree tree;
    const ere::Node* root = nullptr;
    std::size_t min_length = 0;
    ere::Automaton automaton; // with capture markers
    ere::Automaton plain;     // without them, when there is no back-reference
    bool has_backref = false;
    ere::StartBytes start; // of plain, else of automaton
    // Searches on one Ere run one at a time; the browser is single-threaded.
    mutable ere::Scratch scratch;
};
