#include "ere/matcher.h"

#include "ere/memo_search.h"
#include "ere/path_search.h"
#include "ere/text_tests.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ere {

namespace {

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
