/*
 * Compiles a pattern by parsing it into the tree held by the Ere, building automata from that tree
 * and deriving the minimum length and start bytes. A search reads these and works in the scratch
 * memory of the same Ere. Running out of memory is caught at this boundary and becomes a failed
 * result. The caller owns the Ere and gives it back through ere_release.
 */
#include "ere/ere.h"

#include "ere/builder.h"
#include "ere/codes.h"
#include "ere/ere_impl.h"
#include "ere/matcher.h"
#include "ere/parser.h"

#include <cstring>
#include <memory>
#include <new>

namespace {

constexpr int kFoldCase = 1; // compile flag bit 0

constexpr const char* kMessages[ere::kCodeCount] = {
    "no error",
    "out of memory",
    "unfinished sub-expression",
    "unexpected range specifier '-'",
    "unfinished range specification",
    "unfinished character class",
    "unexpected ']'",
    "unexpected ')'",
    "unexpected '?'",
    "unexpected '+'",
    "unexpected '*'",
    "unexpected '{'",
    "unexpected '}'",
    "bad minimum in counted repetition",
    "bad maximum in counted repetition",
    "unfinished counted repetition",
    "bad counted repetition",
    "too many sub-expressions",
    "too complex",
    "POSIX collating symbols not supported",
    "POSIX equivalence classes not supported",
    "bad POSIX character class",
};

// Each step needs the one before it, and the first failure ends the work with its code in *error.
bool compile_into(Ere& e, const char* pattern, int flags, int* error) {
    ere::ParsedPattern parsed;
    if (!ere::parse_pattern(pattern, flags & kFoldCase, e.tree, parsed, error)) return false;
    if (!ere::build_automaton(parsed.root, true, e.automaton, error)) return false;
    // The matcher uses e.plain only for patterns without back-references, so with one it stays
    // unbuilt.
    if (!parsed.has_backref && !ere::build_automaton(parsed.root, false, e.plain, error))
        return false;
    e.root = parsed.root;
    e.has_backref = parsed.has_backref;
    e.min_length = ere::min_length(parsed.root);
    e.start = ere::start_bytes(parsed.has_backref ? e.automaton : e.plain);
    return true;
}

} // namespace

Ere* ere_compile(const char* pattern, int flags, int* error) {
    int ignored = 0;
    if (error == nullptr) error = &ignored;
    *error = ere::kNoError;
    if (pattern == nullptr) pattern = "";
    try {
        auto e = std::make_unique<Ere>();
        if (!compile_into(*e, pattern, flags, error)) return nullptr;
        return e.release();
    } catch (const std::bad_alloc&) {
        *error = ere::kOutOfMemory;
        return nullptr;
    }
}

std::size_t ere_min_length(const Ere* ere) {
    return ere == nullptr ? 0 : ere->min_length;
}

bool ere_search(const Ere* ere, int flags, const char* text, std::size_t offset,
                std::size_t* position, std::size_t* length, EreCaptures* captures) {
    // Cleared before the argument checks, so that a null ere or text also reports no captures.
    if (captures != nullptr) captures->count = 0;
    if (ere == nullptr || text == nullptr) return false;
    // Results go to locals first, so that a failed search leaves *position and *length untouched.
    std::size_t pos = 0, len = 0;
    try {
        // The offset only limits where a match may start; positions count from the beginning of
        // text. With offset 3, a match at text[5] gives 5, not 2.
        if (!ere::search(*ere, flags, reinterpret_cast<const unsigned char*>(text),
                         std::strlen(text), offset, pos, len, captures))
            return false;
    } catch (const std::bad_alloc&) {
        return false; // the working memory for a huge text could not be had
    }
    if (position != nullptr) *position = pos;
    if (length != nullptr) *length = len;
    return true;
}

void ere_release(Ere* ere) {
    delete ere;
}

const char* ere_message(int code) {
    if (code < 0 || code >= ere::kCodeCount) return "unknown error";
    return kMessages[code];
}
