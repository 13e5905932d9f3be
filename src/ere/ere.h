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
// A search whose path-by-path exploration (back-references) has not ended
// after about twenty million steps stops with the best match met so far.
bool ere_search(const Ere* ere, int flags, const char* text, std::size_t offset,
                std::size_t* position, std::size_t* length,
                EreCaptures* captures); // captures may be nullptr
void ere_release(Ere* ere);
const char* ere_message(int code);
