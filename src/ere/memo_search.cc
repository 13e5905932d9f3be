/*
 * Tries the start positions in order and explores each one depth-first over an explicit stack, so
 * long paths cost heap memory rather than call depth. The first start position with a match ends
 * the search, and the flags decide which of its ends is kept. Marks on visited pairs stay in force
 * for later start positions.
 */
#include "ere/memo_search.h"

#include "ere/matcher.h"
#include "ere/text_tests.h"

namespace ere {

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
            // f refers into memo_stack, which push may reallocate, so f.next is advanced first and
            // f is not used after the push.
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
                // The accepting state is not expanded, so no path runs on past it.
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

} // namespace ere
