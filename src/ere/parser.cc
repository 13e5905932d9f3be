/*
 * Reads a pattern from left to right into a tree of nodes, with all methods sharing the cursor p_.
 * Control runs from alternation to concatenation, which calls atom and then repetitions for each
 * item; a group leads back to alternation. A failure is recorded and passed up as a null node or
 * false, and callers must stop on it at once. The stack scopes_ mirrors the open groups and
 * settles, as each one closes, whether the groups directly inside it capture.
 */
#include "ere/parser.h"

#include "base/char_class.h"
#include "ere/codes.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace ere {

namespace {

// A String node takes one character less than the run, so at most 254; the rest follows in further
// atoms.
constexpr int kMaxRun = 255;
constexpr int kCountCeiling = 1000000000;

// Characters that can join a literal run. Bare '<' and '>' are not among them, yet atom still
// accepts each as a Char of its own; they merely end a run.
bool is_ordinary(unsigned c) {
    return c != 0 && std::strchr("\\.[](){}?+*|^$<>~", static_cast<int>(c)) == nullptr;
}

struct ClassName {
    const char* name;
    bool (*test)(int);
};

constexpr ClassName kClasses[] = {
    {"alnum", is_alnum},      {"alpha", is_letter}, {"blank", is_blank},   {"cntrl", is_cntrl},
    {"digit", is_digit},      {"lower", is_lower},  {"print", is_print},   {"punct", is_punct},
    {"space", is_space_char}, {"upper", is_upper},  {"xdigit", is_xdigit},
};

// Recursive descent over the grammar; the first error found wins.
class Parser {
  public:
    Parser(const char* pattern, bool fold_case, Tree& tree)
        : p_(reinterpret_cast<const unsigned char*>(pattern)), fold_(fold_case), tree_(tree) {}

    bool run(ParsedPattern& out, int* error);

  private:
    // The groups directly inside one group (or the top level) and whether a
    // back-reference stands there outside further groups.
    struct Scope {
        bool backref = false;
        std::vector<Node*> groups;
    };

    Node* alternation();
    Node* concatenation();
    Node* repetitions(Node* atom);
    Node* atom();
    Node* group();
    Node* escape();
    Node* bracket();
    bool bracket_class(CharSet& set);
    bool counted(int& min, int& max);
    unsigned escaped_char();
    Node* node(NodeKind kind, Node* kid = nullptr);
    unsigned fold(unsigned c) const {
        return fold_ ? static_cast<unsigned>(to_lower(static_cast<int>(c))) : c;
    }
    Node* fail(int code) {
        if (error_ == kNoError) error_ = code;
        return nullptr;
    }
    void close_scope(bool captures);

    const unsigned char* p_;
    bool fold_;
    Tree& tree_;
    int error_ = kNoError;
    bool has_backref_ = false;
    int captures_ = 0;
    std::vector<Scope> scopes_;
};

bool Parser::run(ParsedPattern& out, int* error) {
    // The top level needs a scope of its own, as back-references and groups outside any other
    // group use scopes_.back() too.
    scopes_.emplace_back();
    Node* root = alternation();
    if (root != nullptr && *p_ == ')') root = fail(kUnexpectedParen);
    if (root != nullptr) {
        close_scope(true); // groups at the top level always capture
        // Only now is the count complete: nested groups are counted when the group around them
        // closes, the top-level ones just above.
        if (captures_ > kMaxGroups) root = fail(kTooManyGroups);
    }
    if (root == nullptr) {
        *error = error_;
        return false;
    }
    out.root = root;
    out.has_backref = has_backref_;
    return true;
}

// Called when the end of a scope is reached and its back-references are known. In ((a)\1) the
// inner group captures because \1 stands beside it; in ((a)b) it does not. The outer group
// captures in both.
void Parser::close_scope(bool captures) {
    for (Node* g : scopes_.back().groups) {
        g->capture = captures;
        if (captures) ++captures_;
    }
    scopes_.pop_back();
}

// Depth grows from the kid upwards, one level per operator, so a long pile such as a**** ends in
// kTooComplex. Callers that pass a kid must therefore check for null.
Node* Parser::node(NodeKind kind, Node* kid) {
    Node* n = tree_.make(kind);
    if (kid != nullptr) {
        n->kids.push_back(kid);
        n->depth = kid->depth + 1;
        if (n->depth > kMaxDepth) return fail(kTooComplex);
    }
    return n;
}

// alternation -> concatenation { '|' concatenation }
Node* Parser::alternation() {
    Node* first = concatenation();
    if (first == nullptr || *p_ != '|') return first;
    Node* alt = node(NodeKind::Alternation);
    alt->kids.push_back(first);
    while (*p_ == '|') {
        ++p_;
        Node* next = concatenation();
        if (next == nullptr) return nullptr;
        alt->kids.push_back(next);
    }
    for (const Node* kid : alt->kids) alt->depth = std::max(alt->depth, kid->depth + 1);
    return alt->depth > kMaxDepth ? fail(kTooComplex) : alt;
}

// concatenation -> { atom repetitions }, empty before end, '|' or ')'
Node* Parser::concatenation() {
    std::vector<Node*> items;
    while (*p_ != 0 && *p_ != '|' && *p_ != ')') {
        Node* item = atom();
        if (item != nullptr) item = repetitions(item);
        if (item == nullptr) return nullptr;
        items.push_back(item);
    }
    // Reading nothing is valid: an empty pattern, the inside of () and the right side of a| all
    // become the empty node.
    if (items.empty()) return Tree::empty();
    if (items.size() == 1) return items[0];
    Node* cat = node(NodeKind::Concatenation);
    for (const Node* kid : items) cat->depth = std::max(cat->depth, kid->depth + 1);
    cat->kids = std::move(items);
    return cat->depth > kMaxDepth ? fail(kTooComplex) : cat;
}

// repetitions -> { '*' | '+' | '?' | '{' count '}' }
Node* Parser::repetitions(Node* atom) {
    // Operators stack outwards: a*? becomes Optional over Star over a. Any other character ends
    // the loop with p_ still on it.
    for (;;) {
        switch (*p_) {
        case '*':
            ++p_;
            atom = node(NodeKind::Star, atom);
            break;
        case '+':
            ++p_;
            atom = node(NodeKind::Plus, atom);
            break;
        case '?':
            ++p_;
            atom = node(NodeKind::Optional, atom);
            break;
        case '{': {
            int min = 0, max = 0;
            if (!counted(min, max)) return nullptr;
            atom = node(NodeKind::Repeat, atom);
            if (atom != nullptr) {
                atom->min = min;
                atom->max = max;
            }
            break;
        }
        default:
            return atom;
        }
        if (atom == nullptr) return nullptr;
    }
}

// count -> digits [ ',' [ digits ] ]; p_ is at the '{'
bool Parser::counted(int& min, int& max) {
    // Counts are kept capped, their digits compared: a{30000000000,20000000000}
    // is a bad count, not merely too complex.
    auto number = [this](int& value, std::string& digits) {
        // Leading zeros are dropped so that digit counts can be compared: 007 leaves "7", and 0
        // leaves an empty string with the value 0.
        long long n = 0;
        while (*p_ == '0') ++p_;
        while (is_digit(*p_)) {
            digits.push_back(static_cast<char>(*p_));
            // n is at most the ceiling before each step, so n * 10 + 9 fits a long long and the
            // result fits an int.
            n = std::min<long long>(n * 10 + (*p_++ - '0'), kCountCeiling);
        }
        value = static_cast<int>(n);
    };
    std::string low, high;
    ++p_;
    // fail returns null, so the comparison records the code and yields false. A count such as {,3}
    // ends here, as the minimum is required.
    if (!is_digit(*p_)) return fail(kBadMinimum) != nullptr;
    number(min, low);
    max = min;
    high = low;
    if (*p_ == ',') {
        ++p_;
        if (*p_ == '}') {
            max = kUnbounded;
        } else {
            if (!is_digit(*p_)) return fail(kBadMaximum) != nullptr;
            high.clear();
            number(max, high);
        }
    }
    if (*p_ != '}') return fail(kUnfinishedCount) != nullptr;
    ++p_;
    // More digits mean a larger number, and equal lengths compare as text. {2,10} passes by
    // length, where text order alone would put "10" before "2".
    if (max != kUnbounded &&
        (high.size() < low.size() || (high.size() == low.size() && high < low)))
        return fail(kBadCount) != nullptr;
    return true;
}

Node* Parser::atom() {
    unsigned c = *p_;
    switch (c) {
    case '*':
        return fail(kUnexpectedStar);
    case '+':
        return fail(kUnexpectedPlus);
    case '?':
        return fail(kUnexpectedQuestion);
    case '{':
        return fail(kUnexpectedBrace);
    case '}':
        return fail(kUnexpectedCloseBrace);
    case ']':
        return fail(kUnexpectedBracket);
    case '(':
        return group();
    case '[':
        return bracket();
    case '\\':
        ++p_;
        return escape();
    case '.':
        ++p_;
        return node(NodeKind::Any);
    case '^':
        ++p_;
        return node(NodeKind::Bol);
    case '$':
        ++p_;
        return node(NodeKind::Eol);
    case '~': {
        ++p_;
        if (*p_ == 0) break; // a final '~' stands for itself
        // The next character is taken literally even if it is an operator elsewhere, so ~.
        // excludes the dot itself.
        unsigned excluded = *p_;
        if (excluded == '\\') {
            ++p_;
            excluded = escaped_char();
        } else {
            ++p_;
        }
        Node* n = node(NodeKind::NotChar);
        n->ch = static_cast<unsigned char>(fold(excluded));
        return n;
    }
    default:
        if (is_ordinary(c)) {
            int run = 0;
            while (run < kMaxRun && is_ordinary(p_[run])) ++run;
            // From abcd* this makes the String abc, and the next call makes d a Char for the Star.
            // A run of two would leave a String of one character.
            if (run >= 3) {
                // The last character stays apart so that a repetition after
                // the run applies to it alone.
                Node* n = node(NodeKind::String);
                for (int i = 0; i < run - 1; ++i) n->text.push_back(static_cast<char>(fold(p_[i])));
                p_ += run - 1;
                return n;
            }
        }
        ++p_;
        break;
    }
    Node* n = node(NodeKind::Char);
    n->ch = static_cast<unsigned char>(fold(c));
    return n;
}

// group -> '(' alternation ')'
Node* Parser::group() {
    ++p_;
    // Checked on the way down, because node depths are known only once the recursion returns and
    // could not bound it.
    if (static_cast<int>(scopes_.size()) > kMaxDepth) return fail(kTooComplex);
    scopes_.emplace_back();
    Node* inner = alternation();
    if (inner == nullptr) return nullptr;
    if (*p_ != ')') return fail(kUnfinishedGroup);
    ++p_;
    // The scope must close before the group is registered: only then is scopes_.back() the
    // enclosing level, which decides whether this group captures.
    close_scope(scopes_.back().backref);
    Node* g = node(NodeKind::Group, inner);
    if (g != nullptr) scopes_.back().groups.push_back(g);
    return g;
}

// The character of an escape; p_ is after the backslash.
unsigned Parser::escaped_char() {
    unsigned c = *p_;
    if (c == 0) return '\\'; // a final backslash stands for itself
    ++p_;
    switch (c) {
    case 'x':
        // At most two hex digits are taken: \x41 is 4 * 16 + 1 = 65, while \x4g is 4 with the g
        // left to read.
        if (!is_xdigit(*p_)) return 'x';
        c = static_cast<unsigned>(hex_value(*p_++));
        if (is_xdigit(*p_)) c = c * 16 + static_cast<unsigned>(hex_value(*p_++));
        return c;
    case 'b':
        return 8;
    case 'e':
        return 27;
    case 'f':
        return 12;
    case 'n':
        return 10;
    case 'r':
        return 13;
    case 't':
        return 9;
    default:
        return c;
    }
}

// An escape outside brackets; p_ is after the backslash.
Node* Parser::escape() {
    unsigned c = *p_;
    NodeKind kind = NodeKind::Char;
    switch (c) {
    case '<':
        kind = NodeKind::WordStart;
        break;
    case '>':
        kind = NodeKind::WordEnd;
        break;
    case 'B':
        kind = NodeKind::InWord;
        break;
    case 'y':
        kind = NodeKind::WordBoundary;
        break;
    case '`':
        kind = NodeKind::Bol;
        break;
    case '\'':
        kind = NodeKind::Eol;
        break;
    case 'w':
        kind = NodeKind::Word;
        break;
    case 'W':
        kind = NodeKind::NotWord;
        break;
    case 'd':
        kind = NodeKind::Digit;
        break;
    case 'D':
        kind = NodeKind::NotDigit;
        break;
    case 's':
        kind = NodeKind::Space;
        break;
    case 'S':
        kind = NodeKind::NotSpace;
        break;
    default:
        // The number is stored from zero, so \1 becomes 0. has_backref_ speaks for the whole
        // pattern, the flag in the scope only for the groups beside the reference.
        if (c >= '1' && c <= '9') {
            ++p_;
            has_backref_ = true;
            scopes_.back().backref = true;
            Node* n = node(NodeKind::BackRef);
            n->ch = static_cast<unsigned char>(c - '1');
            return n;
        }
        Node* n = node(NodeKind::Char);
        // p_ is still on c, and escaped_char reads it again and advances, so this branch returns
        // before the shared ++p_ below.
        n->ch = static_cast<unsigned char>(fold(escaped_char()));
        return n;
    }
    ++p_;
    return node(kind);
}

// bracket -> '[' [ '^' ] { member } ']'
Node* Parser::bracket() {
    ++p_;
    bool negate = false;
    if (*p_ == '^') {
        negate = true;
        ++p_;
    }
    CharSet set;
    int previous = -1; // the last single character, for a range
    for (;;) {
        unsigned c = *p_;
        if (c == 0) return fail(kUnfinishedClass);
        if (c == ']') {
            ++p_;
            break;
        }
        if (c == '[' && p_[1] == '.') return fail(kCollating);
        if (c == '[' && p_[1] == '=') return fail(kEquivalence);
        if (c == '[' && p_[1] == ':') {
            if (!bracket_class(set)) return nullptr;
            previous = -1;
            continue;
        }
        if (c == '-') {
            // A range needs a single character before it, so [-a], [a-c-e] and a '-' after a class
            // name fail; a literal one is written \-.
            if (previous < 0) return fail(kUnexpectedRange);
            ++p_;
            if (*p_ == 0 || *p_ == ']') return fail(kUnfinishedRange);
            unsigned last = *p_++;
            if (last == '\\') last = escaped_char();
            // The first bound is in the set already, so the loop starts after it. The bounds are
            // kept unfolded and each member is folded: ignoring case, [X-Z] ends up with x, y and
            // z.
            for (unsigned m = static_cast<unsigned>(previous) + 1; m <= last; ++m) set.add(fold(m));
            previous = -1;
            continue;
        }
        ++p_;
        if (c == '\\') c = escaped_char();
        set.add(fold(c));
        previous = static_cast<int>(c);
    }
    if (negate) set.invert();
    // This must follow the inversion, which would bring byte 0 back; that byte ends the text and
    // no set may contain it.
    set.remove(0);
    Node* n = node(NodeKind::Set);
    n->set = set;
    return n;
}

// '[:' name ':]'; p_ is at the '['
bool Parser::bracket_class(CharSet& set) {
    p_ += 2;
    const unsigned char* name = p_;
    while (*p_ != 0 && !(p_[0] == ':' && p_[1] == ']')) ++p_;
    if (*p_ == 0) return fail(kUnfinishedClass) != nullptr;
    std::size_t length = static_cast<std::size_t>(p_ - name);
    p_ += 2;
    for (const ClassName& cls : kClasses) {
        // The name runs on into the pattern without a terminator, so lengths are compared before
        // bytes. An empty name, as in [::], fits no entry.
        if (std::strlen(cls.name) == length && std::memcmp(cls.name, name, length) == 0) {
            for (unsigned c = 1; c < 256; ++c)
                if (cls.test(static_cast<int>(c))) set.add(fold(c));
            return true;
        }
    }
    return fail(kBadClassName) != nullptr;
}

} // namespace

bool parse_pattern(const char* pattern, bool fold_case, Tree& tree, ParsedPattern& out,
                   int* error) {
    // The parser ends with this call, while the nodes it made belong to tree, which must outlive
    // the use of out.root.
    Parser parser(pattern, fold_case, tree);
    return parser.run(out, error);
}

} // namespace ere
