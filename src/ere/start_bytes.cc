/*
 * Works out from the start state's transitions where a match can begin, so that next_start can
 * skip other positions. A depth-first walk through zero-width transitions collects the admitted
 * bytes in can. Only a walk that runs to its end clears any and settles only; an early return
 * leaves any as constructed. covers separately lists states that share all the start state's
 * transitions.
 */
#include "base/char_class.h"
#include "ere/ere_impl.h"

namespace ere {

namespace {

// Starts at 1 because entry 0 stands for the end of the text. With wanted false it admits the
// bytes outside the class.
void add_class(StartBytes& out, bool (*test)(int), bool wanted) {
    for (int c = 1; c < 256; ++c)
        if (test(c) == wanted) out.can[c] = true;
}

} // namespace

namespace {

bool same_arc(const Arc& x, const Arc& y) {
    return x.kind == y.kind && x.ch == y.ch && x.data == y.data && x.target == y.target;
}

constexpr std::size_t kMaxCovers = 4;

// Order and extra transitions do not matter: if the start state has a to 2 and b to 3, a state
// with b to 3, c to 4 and a to 2 covers it. The search ends at kMaxCovers states.
void find_covers(const Automaton& a, StartBytes& out) {
    for (int s = 1; s < a.state_count() && out.covers.size() < kMaxCovers; ++s) {
        bool all = true;
        for (std::uint32_t i = a.first[0]; all && i < a.first[1]; ++i) {
            bool has = false;
            for (std::uint32_t j = a.first[s]; !has && j < a.first[s + 1]; ++j)
                has = same_arc(a.arcs[i], a.arcs[j]);
            all = has;
        }
        if (all) out.covers.push_back(static_cast<std::uint16_t>(s));
    }
}

} // namespace

// Follows zero-width transitions from the start state: the first byte a match
// consumes (or the NUL for the end of text) is what its consuming transitions admit.
StartBytes start_bytes(const Automaton& a) {
    StartBytes out;
    if (a.accepting[0]) return out;
    find_covers(a, out);
    out.anchored = true;
    // Looks only at transitions leaving the start state itself. A Bol behind a group marker does
    // not count and is walked through below like other zero-width kinds.
    for (std::uint32_t i = a.first[0]; i < a.first[1]; ++i)
        if (a.arcs[i].kind != ArcKind::Bol) out.anchored = false;
    if (out.anchored) return out;

    std::vector<bool> seen(a.state_count(), false);
    std::vector<int> stack{0};
    seen[0] = true;
    while (!stack.empty()) {
        int s = stack.back();
        stack.pop_back();
        // Accepting before any byte is consumed: the match can be empty, so the next byte rules
        // nothing out.
        if (a.accepting[s]) return out;
        for (std::uint32_t i = a.first[s]; i < a.first[s + 1]; ++i) {
            const Arc& arc = a.arcs[i];
            switch (arc.kind) {
            case ArcKind::Char:
                out.can[arc.ch] = true;
                break;
            case ArcKind::NotChar:
                for (unsigned c = 1; c < 256; ++c)
                    if (c != arc.ch) out.can[c] = true;
                break;
            case ArcKind::String:
                out.can[static_cast<unsigned char>(arc.text()[0])] = true;
                break;
            case ArcKind::Any:
                for (unsigned c = 1; c < 256; ++c) out.can[c] = true;
                break;
            case ArcKind::Set:
                for (unsigned c = 1; c < 256; ++c)
                    if (arc.set().has(c)) out.can[c] = true;
                break;
            case ArcKind::Word:
            case ArcKind::NotWord:
                add_class(out, is_word_char, arc.kind == ArcKind::Word);
                break;
            case ArcKind::Digit:
            case ArcKind::NotDigit:
                add_class(out, is_digit, arc.kind == ArcKind::Digit);
                break;
            case ArcKind::Space:
            case ArcKind::NotSpace:
                add_class(out, is_space_char, arc.kind == ArcKind::Space);
                break;
            case ArcKind::Eol:
                out.can[0] = true;
                break;
            case ArcKind::BackRef:
                // The captured text is unknown here, so no byte can be excluded.
                return out;
            default: // zero width: what follows decides
                // Assertions are taken as if they held, which can only widen the set. seen ends
                // zero-width cycles.
                if (!seen[arc.target]) {
                    seen[arc.target] = true;
                    stack.push_back(arc.target);
                }
                break;
            }
        }
    }
    out.any = false;
    int members = 0;
    for (int c = 0; c < 256; ++c) {
        if (out.can[c]) {
            ++members;
            out.only = c;
        }
    }
    // In the loop, only holds the latest member, which is right just when there is a single one;
    // next_start then uses memchr.
    if (members != 1) out.only = -1;
    return out;
}

} // namespace ere
