/*
 * Searches the automaton depth first, with a stack of frames in the scratch instead of recursion.
 * Each step of run either tries one transition or leaves one frame. enter applies a transition's
 * effects to the capture levels and guards, and leave undoes them, so frames must be left in the
 * reverse of the order they were entered. The guards outlast a run, which is why even a stopped
 * search unwinds its whole stack before returning.
 */
#include "ere/path_search.h"

#include "ere/pair_set.h"
#include "ere/text_tests.h"

#include <cstring>

namespace ere {

// Takes the transition from `from` if it can be taken, filling `to`.
bool PathSearch::enter(const Arc& arc, std::uint32_t index, const PathFrame& from, PathFrame& to) {
    const std::size_t pos = from.pos;
    std::size_t np = pos;
    if (arc.kind == ArcKind::BackRef) {
        const Level& level = s_.levels[current_];
        if (level.count < arc.ch + 1) return false;
        const EreCapture& c = level.span[arc.ch];
        if (len_ - pos < c.length || std::memcmp(t_ + c.offset, t_ + pos, c.length) != 0)
            return false;
        np = pos + c.length;
    } else if (!follow(arc, t_, len_, pos, np)) {
        return false;
    }
    to = {arc.target, 0, np, index, false, kNoPos, 0, 0};
    // A back-reference is guarded too: its group may have captured the empty string, and then it
    // consumes nothing.
    if (is_zero_width(arc.kind) || arc.kind == ArcKind::BackRef) {
        // Not re-entered while followed at this position: ends zero-width cycles.
        if (s_.guard[index] == pos) return false;
        to.saved_guard = s_.guard[index];
        s_.guard[index] = pos;
    }
    // The offset goes into the slot at count, but that slot is read only after GroupEnd has set
    // its length and raised count.
    if (arc.kind == ArcKind::GroupStart) {
        Level& level = s_.levels[current_];
        if (level.count < kMaxCaptures) level.span[level.count].offset = pos;
        ensure(s_.levels, static_cast<std::size_t>(level_count_) + 1);
        s_.levels[level_count_] = {current_, 0, {}};
        to.saved_level = current_;
        current_ = level_count_++;
    } else if (arc.kind == ArcKind::GroupEnd) {
        // level_count_ is not lowered here, so the closed level survives for backtracking into the
        // group.
        to.saved_level = current_;
        current_ = s_.levels[current_].parent;
        Level& level = s_.levels[current_];
        to.saved_count = level.count;
        if (level.count < kMaxCaptures)
            level.span[level.count].length = pos - level.span[level.count].offset;
        // Counts on past kMaxCaptures although no slot is written then; record clamps the number.
        ++level.count;
    }
    return true;
}

void PathSearch::leave(const PathFrame& f) {
    if (f.via == kNoArc) return;
    const Arc& arc = a_.arcs[f.via];
    if (arc.kind == ArcKind::GroupStart) {
        --level_count_;
        current_ = f.saved_level;
    } else if (arc.kind == ArcKind::GroupEnd) {
        // The count belongs to the parent level, still current_ here, so it is restored before
        // current_ changes.
        s_.levels[current_].count = f.saved_count;
        current_ = f.saved_level;
    }
    if (is_zero_width(arc.kind) || arc.kind == ArcKind::BackRef) s_.guard[f.via] = f.saved_guard;
}

// end has a meaning only when the result is true. steps_ refers to the caller's counter, so the
// budget carries over from one run to the next.
bool PathSearch::run(std::size_t start, std::size_t target, bool reverse, bool prune,
                     std::size_t& end, EreCaptures* captures) {
    PairSet dead(s_.visited, start, prune ? target - start + 1 : 0, a_.state_count());
    ensure(s_.levels, 1);
    s_.levels[0].parent = -1;
    s_.levels[0].count = 0;
    current_ = 0;
    level_count_ = 1;
    found_ = false;
    exhausted_ = false;
    bool stop = false;
    // Forward without a target: the rules for a better result.
    auto visit = [&](std::size_t pos) {
        if (target != kNoPos) {
            if (!reverse && pos == target) {
                record(pos, captures);
                stop = true;
            }
        } else if (!found_ || (shortest_ ? pos <= best_ : pos > best_)) {
            record(pos, captures);
            if (!shortest_ && pos == len_) stop = true;
        }
    };

    std::size_t depth = 0;
    ensure(s_.path_stack, 1);
    s_.path_stack[depth++] = {0, 0, start, kNoArc, false, kNoPos, 0, 0};
    if (a_.accepting[0]) {
        visit(start);
        s_.path_stack[0].leaf = stop_at_accept_;
    }
    while (depth > 0) {
        if (steps_ == 0) {
            // Unwinding restores the guards for the next exploration.
            while (depth > 0) leave(s_.path_stack[--depth]);
            exhausted_ = true;
            break;
        }
        --steps_;
        PathFrame& f = s_.path_stack[depth - 1];
        const std::uint32_t first = a_.first[f.state];
        const std::uint32_t count = a_.first[f.state + 1] - first;
        if (stop || f.leaf || f.tried == count) {
            // Must come before leave(f), while the capture levels still describe the path to this
            // state.
            if (reverse && !stop && a_.accepting[f.state] && f.pos == target) {
                record(f.pos, captures);
                stop = true;
            }
            if (prune && !stop) dead.add(f.state, f.pos);
            leave(f);
            --depth;
            continue;
        }
        // With first 10 and count 3, reverse tries 12, 11, 10.
        const std::uint32_t index = reverse ? first + count - 1 - f.tried : first + f.tried;
        ++f.tried;
        PathFrame next;
        // A refused transition has changed no shared state, so there is nothing to leave.
        if (!enter(a_.arcs[index], index, f, next)) continue;
        // Positions only grow: beyond the target it is out of reach.
        if (next.pos > target || (prune && dead.has(next.state, next.pos))) {
            leave(next);
            continue;
        }
        if (a_.accepting[next.state]) {
            visit(next.pos);
            next.leaf = stop_at_accept_;
        }
        ensure(s_.path_stack, depth + 1);
        s_.path_stack[depth++] = next;
    }
    end = best_;
    return found_;
}

} // namespace ere
