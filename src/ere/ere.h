// The extended regular expression engine: compile a pattern once, then search
// NUL-terminated texts with it. Nothing here depends on the rest of zv.
#pragma once

#include <cstddef>

struct Ere;
struct EreCapture {
    std::size_t offset, length;
};
struct EreCaptures {
    int count;
    EreCapture span[9];
};
Ere* ere_compile(const char* pattern, int flags,
                 int* error); // flags bit 0: case-insensitive; nullptr with *error set on failure
std::size_t ere_min_length(const Ere* ere);
// Patterns with back-references are searched path by path, which can take
// time exponential in the pattern and the text, so such a search is bounded:
// it takes at most 200,000 steps plus 64 per character of the text (a few
// milliseconds on a line of 500 characters). Start positions are tried from
// the offset on with 2,000 steps each; one whose exploration has not ended by
// then is set aside and the next one is tried, until one meets a match. The
// positions set aside before that one, and that one if it was set aside, are
// then explored again from scratch, left to right, with four times as many
// steps each round while steps are left. The result is the leftmost start
// position at which a match was met, with the best match met there. It is
// exact unless the steps ran out: then a position set aside before it, or
// when none was met one not yet tried, may hold a match, and a longer (or
// shorter) match may start at the same position. The captures of a pattern without back-references
// are found within the same bound, and may be missing when it is reached.
bool ere_search(const Ere* ere, int flags, const char* text, std::size_t offset,
                std::size_t* position, std::size_t* length,
                EreCaptures* captures); // captures may be nullptr
void ere_release(Ere* ere);
const char* ere_message(int code);
