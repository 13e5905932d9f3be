/*
 * Checks bit ranges given as a top bit, a high bit and a low bit, both ends included, through
 * tables of masks, extractions and insertions. A range is whole when it runs from the top bit down
 * to 0. The full 64-bit rows matter because shifting a 64-bit value by 64 is undefined in C++.
 */
#include "mem/bit_range.h"

#include <gtest/gtest.h>

namespace {
constexpr uint64_t all = ~uint64_t{0};

struct MaskCase {
    BitRange bits;
    uint64_t mask;
};

TEST(BitRange, MaskCountAndWhole) {
    const MaskCase cases[] = {
        {{63, 63, 0}, all},
        {{63, 63, 60}, 0xF000000000000000},
        {{63, 62, 0}, 0x7FFFFFFFFFFFFFFF},
        {{7, 7, 4}, 0xF0},
        {{7, 0, 0}, 0x1},
        {{63, 63, 63}, 0x8000000000000000},
    };
    for (const MaskCase& c : cases) {
        EXPECT_EQ(c.bits.bit_mask(), c.mask) << c.bits.ms << ":" << c.bits.ls;
        EXPECT_EQ(c.bits.bit_count(), unsigned(c.bits.ms - c.bits.ls + 1));
    }
    EXPECT_TRUE((BitRange{63, 63, 0}.is_whole()));
    EXPECT_TRUE(whole_bits(3).is_whole());
    EXPECT_FALSE((BitRange{63, 62, 0}.is_whole()));
    EXPECT_FALSE((BitRange{7, 7, 1}.is_whole()));
}

// The signed result is held as its 64-bit two's complement pattern, so -1 is all ones.
struct ExtractCase {
    BitRange bits;
    uint64_t value;
    uint64_t as_unsigned;
    uint64_t as_signed;
};

TEST(BitRange, ExtractSignedAndUnsigned) {
    // The low four bits of 0xAB are 1011: 11 unsigned, and 11 - 16 = -5 signed. Bits 6 to 4 are
    // 010, whose top bit is clear, so both results are 2. A single set bit reads as -1.
    const ExtractCase cases[] = {
        {{7, 3, 0}, 0xAB, 0xB, uint64_t(-5)},
        {{7, 7, 4}, 0xAB, 0xA, uint64_t(-6)},
        {{7, 6, 4}, 0xAB, 0x2, 0x2},
        {{63, 63, 60}, 0xF000000000000000, 0xF, all},
        {{63, 62, 59}, 0x7800000000000000, 0xF, all},
        {{63, 63, 0}, all, all, all},
        {{63, 63, 0}, 0x8000000000000000, 0x8000000000000000, 0x8000000000000000},
        {{15, 0, 0}, 0x1, 0x1, all},
    };
    for (const ExtractCase& c : cases) {
        EXPECT_EQ(c.bits.extract_unsigned(c.value), c.as_unsigned) << c.bits.ms << ":" << c.bits.ls;
        EXPECT_EQ(c.bits.extract_signed(c.value), c.as_signed) << c.bits.ms << ":" << c.bits.ls;
    }
}

TEST(BitRange, InsertCutsTheValueToTheRange) {
    EXPECT_EQ((BitRange{7, 7, 4}.insert(0xAB, 0x5)), 0x5Bu);
    // Only the low four bits of 0x15 fit, so 5 replaces the A and the B outside the range stays.
    EXPECT_EQ((BitRange{7, 7, 4}.insert(0xAB, 0x15)), 0x5Bu);
    EXPECT_EQ((BitRange{63, 63, 0}.insert(0x1234, all)), all);
    EXPECT_EQ((BitRange{63, 63, 60}.insert(0, 0x1F)), 0xF000000000000000u);
    EXPECT_EQ((BitRange{63, 63, 63}.insert(all, 0)), 0x7FFFFFFFFFFFFFFFu);
    EXPECT_EQ((BitRange{15, 8, 8}.insert(0xFFFF, 0)), 0xFEFFu);
}
} // namespace
