#include "ere/matcher.h"

#include "base/char_class.h"
#include "ere/codes.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace ere {

namespace {

constexpr std::size_t kNoPos = static_cast<std::size_t>(-1);
constexpr std::uint32_t kNoArc = static_cast<std::uint32_t>(-1);

enum : unsigned char { kWordBit = 1, kDigitBit = 2, kSpaceBit = 4 };

constexpr std::array<unsigned char, 256> kClassOf = [] {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = static_cast<unsigned char>((is_word_char(c) ? kWordBit : 0) |
                                              (is_digit(c) ? kDigitBit : 0) |
                                              (is_space_char(c) ? kSpaceBit : 0));
    return table;
}();

// The NUL at text[length] belongs to no class, so the class tests below never
// step over the end of the text.
bool word_at(const unsigned char* t, std::size_t pos) {
    return kClassOf[t[pos]] & kWordBit;
}

bool word_start(const unsigned char* t, std::size_t pos) {
    return word_at(t, pos) && (pos == 0 || !word_at(t, pos - 1));
}

bool word_end(const unsigned char* t, std::size_t pos) {
    return pos > 0 && word_at(t, pos - 1) && !word_at(t, pos);
}

bool has_class(const unsigned char* t, std::size_t len, std::size_t pos, unsigned char bit,
               bool wanted) {
    return pos < len && ((kClassOf[t[pos]] & bit) != 0) == wanted;
}

// Whether the transition can be taken at pos, and where it leads. Group
// markers always pass here; back-references never do (see PathSearch).
bool follow(const Arc& a, const unsigned char* t, std::size_t len, std::size_t pos,
            std::size_t& next) {
    next = pos + 1;
    switch (a.kind) {
    case ArcKind::Char:
        return pos < len && t[pos] == a.ch;
    case ArcKind::NotChar:
        return pos < len && t[pos] != a.ch;
    case ArcKind::Any:
        return pos < len;
    case ArcKind::Set:
        return pos < len && a.set().has(t[pos]);
    case ArcKind::String: {
        next = pos + a.length;
        if (len - pos < a.length || t[pos] != static_cast<unsigned char>(a.text()[0])) return false;
        return std::memcmp(t + pos + 1, a.text() + 1, a.length - 1) == 0;
    }
    case ArcKind::Word:
        return has_class(t, len, pos, kWordBit, true);
    case ArcKind::NotWord:
        return has_class(t, len, pos, kWordBit, false);
    case ArcKind::Digit:
        return has_class(t, len, pos, kDigitBit, true);
    case ArcKind::NotDigit:
        return has_class(t, len, pos, kDigitBit, false);
    case ArcKind::Space:
        return has_class(t, len, pos, kSpaceBit, true);
    case ArcKind::NotSpace:
        return has_class(t, len, pos, kSpaceBit, false);
    default:
        break;
    }
    next = pos;
    switch (a.kind) {
    case ArcKind::Bol:
        return pos == 0;
    case ArcKind::Eol:
        return pos == len;
    case ArcKind::WordStart:
        return word_start(t, pos);
    case ArcKind::WordEnd:
        return word_end(t, pos);
    case ArcKind::InWord:
        return pos > 0 && word_at(t, pos - 1) && word_at(t, pos);
    case ArcKind::WordBoundary:
        return word_start(t, pos) || word_end(t, pos);
    case ArcKind::GroupStart:
    case ArcKind::GroupEnd:
        return true;
    default:
        return false;
    }
}

// The next start position from s to last that may begin a match, or kNoPos.
std::size_t next_start(const StartBytes& sb, const unsigned char* t, std::size_t s,
                       std::size_t last) {
    if (s > last) return kNoPos;
    if (sb.anchored) return s == 0 ? 0 : kNoPos;
    if (sb.any) return s;
    if (sb.only >= 0) {
        const void* hit = std::memchr(t + s, sb.only, last - s + 1);
        return hit == nullptr ? kNoPos : static_cast<const unsigned char*>(hit) - t;
    }
    while (s <= last && !sb.can[t[s]]) ++s;
    return s <= last ? s : kNoPos;
}

template <class T> void ensure(std::vector<T>& v, std::size_t n) {
    if (v.size() < n) v.resize(std::max(n, v.size() * 2));
}

// A set of (state, position) pairs for positions from base on, over the
// scratch bits; rows are cleared as the search first reaches them.
class PairSet {
  public:
    PairSet(std::vector<std::uint64_t>& bits, std::size_t base, std::size_t rows, int states)
        : bits_(bits), base_(base), rows_(rows),
          words_((static_cast<std::size_t>(states) + 63) / 64) {
        ensure(bits_, rows * words_);
    }

    bool has(unsigned state, std::size_t pos) { return word(state, pos) & bit(state); }
    // Adds the pair; true when it was there already.
    bool add(unsigned state, std::size_t pos) {
        std::uint64_t& w = word(state, pos);
        if (w & bit(state)) return true;
        w |= bit(state);
        return false;
    }

  private:
    static std::uint64_t bit(unsigned state) { return std::uint64_t{1} << (state & 63); }
    std::uint64_t& word(unsigned state, std::size_t pos) {
        std::size_t row = pos - base_;
        if (row >= cleared_) {
            // A few rows at a time: searches usually stop long before the end.
            std::size_t upto = std::min(std::max(row + 1, cleared_ + kClearRows), rows_);
            std::memset(&bits_[cleared_ * words_], 0,
                        (upto - cleared_) * words_ * sizeof(std::uint64_t));
            cleared_ = upto;
        }
        return bits_[row * words_ + (state >> 6)];
    }

    static constexpr std::size_t kClearRows = 32;

    std::vector<std::uint64_t>& bits_;
    std::size_t base_;
    std::size_t rows_;
    std::size_t words_;
    std::size_t cleared_ = 0;
};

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

bool MemoSearch::run(int flags, std::size_t first, std::size_t last, const StartBytes& sb,
                     std::size_t& start, std::size_t& end) {
    const bool shortest = flags & kShortest;
    const bool stop_at_accept = flags & kStopAtAccept;
    for (std::size_t s = next_start(sb, t_, first, last); s != kNoPos;
         s = next_start(sb, t_, s + 1, last)) {
        bool covered = false;
        if (covers_)
            for (std::uint16_t c : sb.covers) covered = covered || seen_.has(c, s);
        if (covered || seen(0, s)) continue;
        bool found = a_.accepting[0];
        std::size_t best = s;
        if (found && (shortest || stop_at_accept || s == len_)) {
            start = end = s;
            return true;
        }
        std::size_t depth = 0;
        push(depth, 0, s);
        while (depth > 0) {
            MemoFrame& f = s_.memo_stack[depth - 1];
            if (f.next == f.end) {
                --depth;
                continue;
            }
            const Arc& arc = a_.arcs[f.next++];
            std::size_t np;
            if (!follow(arc, t_, len_, f.pos, np)) continue;
            if (shortest && found && np >= best) continue;
            if (seen(arc.target, np)) continue;
            if (a_.accepting[arc.target]) {
                if (!found || (shortest ? np < best : np > best)) best = np;
                found = true;
                if (shortest ? np == s : np == len_) break; // cannot be bettered
                if (stop_at_accept) continue;
            }
            push(depth, arc.target, np);
        }
        if (found) {
            start = s;
            end = best;
            return true;
        }
    }
    return false;
}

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
    if (is_zero_width(arc.kind) || arc.kind == ArcKind::BackRef) {
        // Not re-entered while followed at this position: ends zero-width cycles.
        if (s_.guard[index] == pos) return false;
        to.saved_guard = s_.guard[index];
        s_.guard[index] = pos;
    }
    if (arc.kind == ArcKind::GroupStart) {
        Level& level = s_.levels[current_];
        if (level.count < kMaxCaptures) level.span[level.count].offset = pos;
        ensure(s_.levels, static_cast<std::size_t>(level_count_) + 1);
        s_.levels[level_count_] = {current_, 0, {}};
        to.saved_level = current_;
        current_ = level_count_++;
    } else if (arc.kind == ArcKind::GroupEnd) {
        to.saved_level = current_;
        current_ = s_.levels[current_].parent;
        Level& level = s_.levels[current_];
        to.saved_count = level.count;
        if (level.count < kMaxCaptures)
            level.span[level.count].length = pos - level.span[level.count].offset;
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
        s_.levels[current_].count = f.saved_count;
        current_ = f.saved_level;
    }
    if (is_zero_width(arc.kind) || arc.kind == ArcKind::BackRef) s_.guard[f.via] = f.saved_guard;
}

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
            if (reverse && !stop && a_.accepting[f.state] && f.pos == target) {
                record(f.pos, captures);
                stop = true;
            }
            if (prune && !stop) dead.add(f.state, f.pos);
            leave(f);
            --depth;
            continue;
        }
        const std::uint32_t index = reverse ? first + count - 1 - f.tried : first + f.tried;
        ++f.tried;
        PathFrame next;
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

// The bound of the path-by-path exploration, see ere.h. A step costs 15 to
// 30 ns in a release build, so a search of a line of 500 characters ends
// within some 7 ms; the share per character leaves long texts room for paths
// as long as themselves.
constexpr std::uint64_t kSearchSteps = 200'000;
constexpr std::uint64_t kStepsPerChar = 64;
constexpr std::uint64_t kFirstAllowance = 2'000;
constexpr std::uint64_t kAllowanceGrowth = 4;

// The leftmost start position from first to last at which the exploration
// meets a match, within `steps` in all; see ere.h for how they are shared.
bool search_paths(const Ere& e, int flags, const unsigned char* t, std::size_t len,
                  std::size_t first, std::size_t last, std::uint64_t steps, std::size_t& start,
                  std::size_t& end, EreCaptures* captures) {
    std::vector<std::size_t>& open = e.scratch.open_starts; // not settled, left to right
    open.clear();
    std::size_t best = kNoPos, best_end = 0;
    // Explores from s with at most `allowance` steps; true if it did not end.
    auto explore = [&](std::size_t s, std::uint64_t allowance) {
        std::uint64_t left = std::min(allowance, steps);
        const std::uint64_t given = left;
        PathSearch path(e, t, len, flags, left);
        std::size_t stop = 0;
        if (path.run(s, kNoPos, false, false, stop, captures)) {
            best = s;
            best_end = stop;
        }
        steps -= given - left;
        return path.exhausted();
    };
    std::uint64_t allowance = kFirstAllowance;
    for (std::size_t s = next_start(e.start, t, first, last); s != kNoPos && steps > 0;
         s = next_start(e.start, t, s + 1, last)) {
        if (explore(s, allowance)) open.push_back(s);
        if (best != kNoPos) break;
    }
    // A match met at a position settles the later ones: only those before it,
    // and its own when unsettled, are explored again, with more steps each time.
    while (!open.empty() && steps > 0) {
        allowance *= kAllowanceGrowth;
        std::size_t kept = 0;
        for (std::size_t s : open) {
            if (steps == 0 || (best != kNoPos && s > best)) break;
            if (explore(s, allowance)) open[kept++] = s;
            if (best == s) break;
        }
        open.resize(kept);
    }
    if (best == kNoPos) return false;
    start = best;
    end = best_end;
    return true;
}

} // namespace

bool search(const Ere& e, int flags, const unsigned char* text, std::size_t len, std::size_t offset,
            std::size_t& position, std::size_t& match_length, EreCaptures* captures) {
    if (captures != nullptr) captures->count = 0;
    if (offset > len || e.min_length > len - offset) return false;
    const std::size_t last = len - e.min_length;
    std::size_t start = 0, end = 0;
    const std::uint64_t steps = kSearchSteps + kStepsPerChar * len;
    if (!e.has_backref) {
        // Stopping at accepting states cuts paths where the capture markers
        // place them, so the longest such match needs the marked automaton.
        // Matches start at the same positions in both.
        const bool marked = (flags & kStopAtAccept) && !(flags & kShortest);
        if (!MemoSearch(e, marked ? e.automaton : e.plain, text, len, offset)
                 .run(flags, offset, last, e.start, start, end))
            return false;
        if (captures != nullptr) {
            std::uint64_t left = steps;
            std::size_t same = 0;
            const bool reverse = flags & kShortest; // the last hit wins in shortest mode
            // Pruning leaves zero-width cycles to the guard; should it ever
            // miss the hit, the full exploration finds it.
            if (!PathSearch(e, text, len, flags, left)
                     .run(start, end, reverse, true, same, captures))
                (void)PathSearch(e, text, len, flags, left)
                    .run(start, end, reverse, false, same, captures);
        }
        position = start;
        match_length = end - start;
        return true;
    }
    if (!search_paths(e, flags, text, len, offset, last, steps, start, end, captures)) return false;
    position = start;
    match_length = end - start;
    return true;
}

} // namespace ere
