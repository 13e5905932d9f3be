// The search of a pattern without back-references.
#pragma once

#include "ere/automaton.h"
#include "ere/ere_impl.h"
#include "ere/pair_set.h"

#include <cstddef>

namespace ere {

// Without back-references the results reachable from a state at a position do
// not depend on the path there, so each (state, position) pair is explored at
// most once in the whole search: a pair met from an earlier start position
// led to no match, or the search would have ended there.
class MemoSearch {
  public:
    MemoSearch(const Ere& e, const Automaton& a, const unsigned char* t, std::size_t len,
               std::size_t offset)
        : a_(a), s_(e.scratch), t_(t), len_(len), covers_(&a == &e.plain),
          seen_(s_.visited, offset, len - offset + 1, a_.state_count()) {}

    bool run(int flags, std::size_t first, std::size_t last, const StartBytes& sb,
             std::size_t& start, std::size_t& end);

  private:
    bool seen(unsigned state, std::size_t pos) { return seen_.add(state, pos); }
    void push(std::size_t& depth, unsigned state, std::size_t pos) {
        ensure(s_.memo_stack, depth + 1);
        s_.memo_stack[depth++] = {a_.first[state], a_.first[state + 1], pos};
    }

    const Automaton& a_;
    Scratch& s_;
    const unsigned char* t_;
    std::size_t len_;
    bool covers_; // the start bytes' covers number the states of this automaton
    PairSet seen_;
};

} // namespace ere
