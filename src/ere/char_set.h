// A set of byte values, one bit each.
#pragma once

#include <cstdint>

namespace ere {

// Maps a value to a word by c >> 6 and to a bit by c & 63, so 'A' (65) is bit 1 of bits[1]; c must
// stay below 256.
struct CharSet {
    std::uint64_t bits[4] = {0, 0, 0, 0};

    void add(unsigned c) { bits[c >> 6] |= std::uint64_t{1} << (c & 63); }
    void remove(unsigned c) { bits[c >> 6] &= ~(std::uint64_t{1} << (c & 63)); }
    bool has(unsigned c) const { return (bits[c >> 6] >> (c & 63)) & 1; }
    void invert() {
        for (auto& word : bits) word = ~word;
    }
    void add_all(const CharSet& other) {
        for (int i = 0; i < 4; ++i) bits[i] |= other.bits[i];
    }
};

} // namespace ere
