#pragma once
// A slice of bits ms:ls of a stored number whose highest bit is top, and the
// arithmetic that reads and writes such slices. Values are unsigned 64-bit;
// a signed slice is carried sign-extended to 64 bits.

#include <cstdint>

struct BitRange {
    uint16_t top = 63;
    uint16_t ms = 63;
    uint16_t ls = 0;

    constexpr bool is_whole() const { return ms == top && ls == 0; }
    constexpr uint32_t bit_count() const { return uint32_t(ms) - ls + 1; }

    // Bits ls to ms set. No shift ever reaches 64.
    constexpr uint64_t bit_mask() const {
        uint64_t mask = ~uint64_t{0} << ls;
        if (ms <= 62) mask &= ~(~uint64_t{0} << (ms + 1));
        return mask;
    }

    constexpr uint64_t extract_unsigned(uint64_t v) const { return (v & bit_mask()) >> ls; }

    constexpr uint64_t extract_signed(uint64_t v) const {
        uint64_t x = extract_unsigned(v);
        uint32_t n = bit_count();
        if (n < 64 && (x >> (n - 1)) & 1) x |= ~uint64_t{0} << n;
        return x;
    }

    // `old` with bits ls to ms replaced by the low bit_count() bits of v.
    constexpr uint64_t insert(uint64_t old, uint64_t v) const {
        uint32_t n = bit_count();
        if (n < 64) v &= (uint64_t{1} << n) - 1;
        return (old & ~bit_mask()) | (v << ls);
    }
};

// The whole range of a number of `width` bytes.
constexpr BitRange whole_bits(uint32_t width) {
    uint16_t top = uint16_t(8 * width - 1);
    return BitRange{top, top, 0};
}
