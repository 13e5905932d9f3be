// The search path by path, for back-references and captures.
#pragma once

#include "ere/automaton.h"
#include "ere/codes.h"
#include "ere/ere.h"
#include "ere/ere_impl.h"
#include "ere/matcher.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace ere {

// The exploration as the engine defines it, path by path, keeping capture
// levels: needed for back-references and to report captures. With a target
// position it stops at the first accepting visit there; in reverse it tries
// transitions last to first and checks each state as it is left, so its first
// hit is the last one the forward order would meet. With a target it may
// also skip pairs already left without reaching it: the reachable positions
// do not depend on the path when there are no back-references.
class PathSearch {
  public:
    // `steps` counts the steps this exploration may still take; at 0 it ends
    // with the best match met so far.
    PathSearch(const Ere& e, const unsigned char* t, std::size_t len, int flags,
               std::uint64_t& steps)
        : a_(e.automaton), s_(e.scratch), t_(t), len_(len), shortest_(flags & kShortest),
          stop_at_accept_(flags & kStopAtAccept), steps_(steps) {
        if (s_.guard.size() != a_.arcs.size()) s_.guard.assign(a_.arcs.size(), kNoPos);
    }

    bool run(std::size_t start, std::size_t target, bool reverse, bool prune, std::size_t& end,
             EreCaptures* captures);
    // Whether the last run ran out of steps before its exploration ended.
    bool exhausted() const { return exhausted_; }

  private:
    bool enter(const Arc& arc, std::uint32_t index, const PathFrame& from, PathFrame& to);
    void leave(const PathFrame& f);
    void record(std::size_t pos, EreCaptures* captures) {
        found_ = true;
        best_ = pos;
        if (captures == nullptr) return;
        const Level& top = s_.levels[current_];
        captures->count = std::min(top.count, kMaxCaptures);
        std::copy(top.span, top.span + captures->count, captures->span);
    }

    const Automaton& a_;
    Scratch& s_;
    const unsigned char* t_;
    std::size_t len_;
    bool shortest_, stop_at_accept_;
    std::uint64_t& steps_;
    bool exhausted_ = false;
    bool found_ = false;
    std::size_t best_ = 0;
    int current_ = 0; // the current capture level
    int level_count_ = 0;
};

} // namespace ere
