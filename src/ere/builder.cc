/*
 * Turns an expression tree into an automaton without empty moves, in three passes. Construction
 * joins small fragments with Empty arcs in one Block, remove_empty_moves copies to each state of a
 * second Block the real arcs it can reach through empty moves, and compact renumbers the states in
 * use into the final vectors. If either of the first two passes fails, the result is kTooComplex
 * and the output is left as it was. String and set arcs point into the tree's nodes, so the tree
 * must outlive the automaton.
 */
#include "ere/builder.h"

#include "ere/codes.h"

#include <memory>

namespace ere {

namespace {

constexpr std::int16_t kNone = -1;

// Lists are linked by index into Block::arcs, so kMaxTransitions must stay within the range of
// int16_t.
struct BlockArc {
    Arc arc;
    std::int16_t next = kNone; // next transition of the same source
};

// A fixed block of states, each with a list of transitions, newest first.
struct Block {
    int state_count = 0;
    int arc_count = 0;
    std::int16_t head[kMaxStates];
    bool accepting[kMaxStates];
    BlockArc arcs[kMaxTransitions];

    // Gives kNone when the block is full. The entries of head and accepting are first set here, so
    // a state must come from this call before arcs are added to it.
    int new_state() {
        if (state_count == kMaxStates) return kNone;
        head[state_count] = kNone;
        accepting[state_count] = false;
        return state_count++;
    }

    // An arc identical to one already leaving the state is not added again.
    bool add(int from, const Arc& arc) {
        // length is not compared because equal data already means the same string. The search
        // comes before the limit check, so a full block still accepts a repeated arc.
        for (int i = head[from]; i != kNone; i = arcs[i].next) {
            const Arc& old = arcs[i].arc;
            if (old.kind == arc.kind && old.ch == arc.ch && old.data == arc.data &&
                old.target == arc.target)
                return true;
        }
        if (arc_count == kMaxTransitions) return false;
        arcs[arc_count].arc = arc;
        // Linking at the head makes the list newest first, and compact keeps that order for the
        // matcher.
        arcs[arc_count].next = head[from];
        head[from] = static_cast<std::int16_t>(arc_count++);
        return true;
    }
};

struct Fragment {
    int start = kNone;
    int end = kNone;
};

// Thompson construction of one tree into the first block.
class Construction {
  public:
    Construction(Block& block, bool markers) : b_(block), markers_(markers) {}

    bool build(const Node* node, Fragment& out);

  private:
    bool states(Fragment& f) {
        f.start = b_.new_state();
        f.end = b_.new_state();
        return f.start != kNone && f.end != kNone;
    }
    bool arc(int from, int to, ArcKind kind, unsigned char ch = 0, const void* data = nullptr,
             std::uint32_t length = 0) {
        Arc a;
        a.kind = kind;
        a.ch = ch;
        a.target = static_cast<std::uint16_t>(to);
        a.data = data;
        a.length = length;
        return b_.add(from, a);
    }
    bool empty(int from, int to) { return arc(from, to, ArcKind::Empty); }
    bool single(const Node* node, Fragment& out);
    bool alternation(const Node* node, Fragment& out);
    bool repeat(const Node* node, Fragment& out);

    Block& b_;
    bool markers_;
};

// String and Set are handled in single before this is asked. A single-step kind without a case
// here would become an Empty arc, which passes without consuming or testing anything.
ArcKind arc_kind(NodeKind kind) {
    switch (kind) {
    case NodeKind::Char:
        return ArcKind::Char;
    case NodeKind::NotChar:
        return ArcKind::NotChar;
    case NodeKind::String:
        return ArcKind::String;
    case NodeKind::Set:
        return ArcKind::Set;
    case NodeKind::Word:
        return ArcKind::Word;
    case NodeKind::NotWord:
        return ArcKind::NotWord;
    case NodeKind::Digit:
        return ArcKind::Digit;
    case NodeKind::NotDigit:
        return ArcKind::NotDigit;
    case NodeKind::Space:
        return ArcKind::Space;
    case NodeKind::NotSpace:
        return ArcKind::NotSpace;
    case NodeKind::Any:
        return ArcKind::Any;
    case NodeKind::Bol:
        return ArcKind::Bol;
    case NodeKind::Eol:
        return ArcKind::Eol;
    case NodeKind::WordStart:
        return ArcKind::WordStart;
    case NodeKind::WordEnd:
        return ArcKind::WordEnd;
    case NodeKind::InWord:
        return ArcKind::InWord;
    case NodeKind::WordBoundary:
        return ArcKind::WordBoundary;
    case NodeKind::BackRef:
        return ArcKind::BackRef;
    default:
        return ArcKind::Empty;
    }
}

bool Construction::single(const Node* node, Fragment& out) {
    if (!states(out)) return false;
    if (node->kind == NodeKind::String)
        return arc(out.start, out.end, ArcKind::String, 0, node->text.data(),
                   static_cast<std::uint32_t>(node->text.size()));
    // The arc refers to the node's own set; repeated copies of the node share it and differ in
    // their target.
    if (node->kind == NodeKind::Set) return arc(out.start, out.end, ArcKind::Set, 0, &node->set);
    return arc(out.start, out.end, arc_kind(node->kind), node->ch);
}

// a|b|c is built as a|(b|c), pairwise as the binary form would be.
bool Construction::alternation(const Node* node, Fragment& out) {
    std::vector<Fragment> parts(node->kids.size());
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (!build(node->kids[i], parts[i])) return false;
    Fragment right = parts.back();
    // For a|b|c, right starts as c and i runs 1, 0: first b|c is joined, then a with that pair.
    // Each join costs two states and four empty moves. At least one kid is required, as back() is
    // taken above.
    for (std::size_t i = parts.size() - 1; i-- > 0;) {
        Fragment both;
        if (!states(both) || !empty(both.start, parts[i].start) ||
            !empty(both.start, right.start) || !empty(parts[i].end, both.end) ||
            !empty(right.end, both.end))
            return false;
        right = both;
    }
    out = right;
    return true;
}

bool Construction::repeat(const Node* node, Fragment& out) {
    const Node* kid = node->kids[0];
    if (!states(out)) return false;
    int chain = out.start;
    // The kid is built afresh for each copy, so states grow with the count: a{2,4} takes 2 + 4 * 2
    // = 10. A count of 250 on a single character would need 502 and fails.
    for (int i = 0; i < node->min; ++i) {
        Fragment copy;
        if (!build(kid, copy) || !empty(chain, copy.start)) return false;
        chain = copy.end;
    }
    // The way out after the required copies. With a minimum of 0, chain is still out.start, so the
    // whole repeat can be passed over.
    if (!empty(chain, out.end)) return false;
    // One more copy that loops to its own start serves all further passes: a{2,} has three copies
    // of a.
    if (node->max == kUnbounded) {
        Fragment copy;
        return build(kid, copy) && empty(chain, copy.start) && empty(copy.end, out.end) &&
               empty(copy.end, copy.start);
    }
    // Each optional copy hangs on the one before and has its own exit to out.end, so a match may
    // stop after any of them. When max equals min nothing is added.
    for (int i = node->min; i < node->max; ++i) {
        Fragment copy;
        if (!build(kid, copy) || !empty(chain, copy.start) || !empty(copy.end, out.end))
            return false;
        chain = copy.end;
    }
    return true;
}

bool Construction::build(const Node* node, Fragment& out) {
    if (is_single_step(node->kind)) return single(node, out);
    switch (node->kind) {
    case NodeKind::Empty:
        return states(out) && empty(out.start, out.end);
    // The first kid sets out.start, so a concatenation must have at least one.
    case NodeKind::Concatenation: {
        Fragment part;
        for (std::size_t i = 0; i < node->kids.size(); ++i) {
            if (!build(node->kids[i], part)) return false;
            if (i == 0)
                out.start = part.start;
            else if (!empty(out.end, part.start))
                return false;
            out.end = part.end;
        }
        return true;
    }
    case NodeKind::Alternation:
        return alternation(node, out);
    case NodeKind::Optional: {
        Fragment inner;
        return build(node->kids[0], inner) && states(out) && empty(out.start, out.end) &&
               empty(out.start, inner.start) && empty(inner.end, out.end);
    }
    case NodeKind::Plus:
        // The move back from end to start allows further passes, while the first pass stays
        // compulsory.
        return build(node->kids[0], out) && empty(out.end, out.start);
    case NodeKind::Star: {
        Fragment inner;
        if (!build(node->kids[0], inner)) return false;
        // One state is both start and end: no pass at all needs no move, and each pass returns to
        // it.
        out.start = out.end = b_.new_state();
        return out.start != kNone && empty(out.start, inner.start) && empty(inner.end, out.start);
    }
    case NodeKind::Repeat:
        return repeat(node, out);
    case NodeKind::Group: {
        // Without markers, or for a group that does not capture, the group leaves no trace in the
        // automaton.
        if (!node->capture || !markers_) return build(node->kids[0], out);
        Fragment inner;
        // The marker arcs are not Empty, so they survive the removal of empty moves. They carry no
        // group number.
        return build(node->kids[0], inner) && states(out) &&
               arc(out.start, inner.start, ArcKind::GroupStart) &&
               arc(inner.end, out.end, ArcKind::GroupEnd);
    }
    default:
        return false;
    }
}

// Removes the empty moves of `from` into `to`, which has the same states.
bool remove_empty_moves(const Block& from, int start, int end, Block& to) {
    const int n = from.state_count;
    to.state_count = n;
    to.arc_count = 0;
    for (int s = 0; s < n; ++s) {
        to.head[s] = kNone;
        to.accepting[s] = false;
    }
    bool accepting[kMaxStates] = {};
    accepting[end] = true;
    // A state accepts if empty moves lead from it to the end. Passes repeat until nothing changes,
    // since a target may be marked after its source was looked at: with moves 0 to 1 to 2 and end
    // 2, the first pass marks 1, the second marks 0.
    for (bool changed = true; changed;) {
        changed = false;
        for (int s = 0; s < n; ++s) {
            if (accepting[s]) continue;
            for (int i = from.head[s]; i != kNone; i = from.arcs[i].next) {
                const Arc& a = from.arcs[i].arc;
                if (a.kind == ArcKind::Empty && accepting[a.target]) {
                    accepting[s] = changed = true;
                    break;
                }
            }
        }
    }
    // Once empty moves are gone, a state can be entered only as the start or as the target of a
    // real arc; the others need no arcs.
    bool reachable[kMaxStates] = {};
    reachable[start] = true;
    for (int i = 0; i < from.arc_count; ++i)
        if (from.arcs[i].arc.kind != ArcKind::Empty) reachable[from.arcs[i].arc.target] = true;

    // The closure walk; `seen` holds the state whose closure is being taken.
    int seen[kMaxStates];
    for (int s = 0; s < n; ++s) seen[s] = -1;
    // seen lets a state be pushed once per closure, so kMaxStates entries are enough. Stamping
    // with s saves clearing seen for each state.
    int stack[kMaxStates];
    for (int s = 0; s < n; ++s) {
        if (!reachable[s]) continue;
        to.accepting[s] = accepting[s];
        int depth = 0;
        stack[depth++] = s;
        seen[s] = s;
        while (depth > 0) {
            int r = stack[--depth];
            for (int i = from.head[r]; i != kNone; i = from.arcs[i].next) {
                const Arc& a = from.arcs[i].arc;
                if (a.kind != ArcKind::Empty) {
                    // Arcs are copied into every state whose closure holds them, so this block can
                    // fill up although the first one did not. For a|b the walk adds a's arc, then
                    // b's, which leaves b's first in the list.
                    if (!to.add(s, a)) return false;
                } else if (seen[a.target] != s) {
                    seen[a.target] = s;
                    stack[depth++] = a.target;
                }
            }
        }
    }
    return true;
}

// Keeps the states reachable from the start, numbered from 0 in the order
// they are met, with their transitions in list order.
void compact(const Block& block, int start, Automaton& out) {
    int number[kMaxStates];
    for (int s = 0; s < block.state_count; ++s) number[s] = -1;
    std::vector<int> order;
    order.push_back(start);
    number[start] = 0;
    // order grows while it is walked, and its index is the new state number, so the start becomes
    // 0.
    for (std::size_t k = 0; k < order.size(); ++k) {
        for (int i = block.head[order[k]]; i != kNone; i = block.arcs[i].next) {
            int t = block.arcs[i].arc.target;
            if (number[t] < 0) {
                number[t] = static_cast<int>(order.size());
                order.push_back(t);
            }
        }
    }
    out.first.clear();
    out.accepting.clear();
    out.arcs.clear();
    for (int s : order) {
        out.first.push_back(static_cast<std::uint32_t>(out.arcs.size()));
        out.accepting.push_back(block.accepting[s]);
        for (int i = block.head[s]; i != kNone; i = block.arcs[i].next) {
            Arc a = block.arcs[i].arc;
            a.target = static_cast<std::uint16_t>(number[a.target]);
            out.arcs.push_back(a);
        }
    }
    // A closing entry, so that first[s + 1] also bounds the arcs of the last state.
    out.first.push_back(static_cast<std::uint32_t>(out.arcs.size()));
}

} // namespace

bool build_automaton(const Node* root, bool markers, Automaton& out, int* error) {
    auto with_moves = std::make_unique<Block>();
    auto without = std::make_unique<Block>();
    Fragment whole;
    if (!Construction(*with_moves, markers).build(root, whole) ||
        !remove_empty_moves(*with_moves, whole.start, whole.end, *without)) {
        *error = kTooComplex;
        return false;
    }
    compact(*without, whole.start, out);
    return true;
}

} // namespace ere
