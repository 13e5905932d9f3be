// Searching, measuring and summing memory: the termination rule of [[ ]],
// and the results of the run-reading paths against the byte-by-byte rule
// over sections with gaps, priorities, extension-like sections, the
// address mask and the seg:off mapping.

#include "memory_fixture.h"

#include "expr/evaluate.h"
#include "expr/memory_scan.h"
#include "mem/numbers.h"

#include <random>

namespace {
constexpr uint64_t ones = ~uint64_t{0};

struct PositionsCase {
    uint64_t start, end, step, positions;
};

const PositionsCase positions_cases[] = {
    {16, 19, 1, 3},
    {19, 16, ones, 3},
    {5, 5, 1, 0},
    {5, 5, 0, 0},
    {0, 8, 2, 4},
    {0, 7, 2, 4},            // 0, 2, 4, 6: the next step would pass 7
    {7, 0, uint64_t(-2), 4}, // 7, 5, 3, 1
    {0, 7, 0, 1},            // a step of 0 tries the start alone
    {0x100, 0x200, 0x10, 0x10},
    {0, 1, 3, 0xAAAAAAAAAAAAAAAB}, // lands on 1 after wrapping round
    {1, 0, 2, uint64_t{1} << 63},  // never lands: stops before passing 0
    {ones, 1, 1, 2},               // wraps past 2^64: ones, 0
};

TEST(SearchPositions, FollowTheTerminationRule) {
    for (const PositionsCase& c : positions_cases)
        EXPECT_EQ(search_positions(c.start, c.end, c.step), c.positions)
            << c.start << " " << c.end << " " << c.step;
}

class ScanTest : public ExprTest {};

TEST_F(ScanTest, StepThatNeverReachesEndEnds) {
    add_memory(0x100, std::vector<uint8_t>(0x20, 0));
    uint64_t v;
    // A step of 0 at a readable, non-matching start.
    EXPECT_FALSE(eval("[[ \"x\" 0x100 0x110 0 ]]", v));
    EXPECT_EQ(messages, "Error: couldn't find pattern in [[ ]] expression  ");
    ASSERT_TRUE(eval("[[ \"x\" 0x100 0x110 0 0x42 ]]", v));
    EXPECT_EQ(v, 0x42u);
    // A pattern at the start still matches with a step of 0.
    ASSERT_TRUE(eval("[[ @00 0x100 0x110 0 ]]", v));
    EXPECT_EQ(v, 0x100u);
    // Step 2 from 0x100 towards 0x107 stops before passing it: 0x108,
    // though readable and matching, is never tried.
    address_space().sections.head()->write_byte(0x108, 'x');
    EXPECT_FALSE(eval("[[ \"x\" 0x100 0x107 2 ]]", v));
    ASSERT_TRUE(eval("[[ \"x\" 0x100 0x109 2 ]]", v));
    EXPECT_EQ(v, 0x108u);
    // Downwards by 3 from 0x10E towards 0x100: 0x10E, 0x10B, 0x108.
    ASSERT_TRUE(eval("[[ \"x\", 0x10E, 0x100, -3 ]]", v));
    EXPECT_EQ(v, 0x108u);
}

TEST_F(ScanTest, SearchesOfTheWholeSpaceEnd) {
    // With 8 address bits and every address readable, a search that would
    // wrap round for ever ends once every address has been tried.
    settings().set_address_bits(8);
    add_memory(0, std::vector<uint8_t>(256, 1));
    uint64_t v;
    EXPECT_FALSE(eval("[[ @02, 0, -1 ]]", v));
    EXPECT_EQ(messages, "Error: couldn't find pattern in [[ ]] expression  ");
    EXPECT_FALSE(eval("[[ @02 0 1 3 ]]", v)); // lands on 1 after 2^64 / 3 steps
    EXPECT_FALSE(eval("strlen(5)", v));
    EXPECT_EQ(messages, "Error: no end of string in strlen expression  ");
    address_space().sections.head()->write_byte(3, 0);
    ASSERT_TRUE(eval("strlen(5)", v));
    EXPECT_EQ(v, 254u);
    ASSERT_TRUE(eval("[[ @0001 0x1000 0x2000 ]]", v));
    EXPECT_EQ(v, 0x1003u);
    // A step that is a multiple of the space's size stays on one address.
    settings().set_address_bits(32);
    EXPECT_FALSE(eval("[[ @02, 5, 0, 0x100000000 ]]", v));
    EXPECT_EQ(messages, "Error: couldn't find pattern in [[ ]] expression  ");
}

// The sum and exclusive or of a long count: whole periods of the address
// space at once, the same as element by element.
TEST_F(ScanTest, LongSumsAddWholePeriods) {
    settings().set_address_bits(8);
    std::vector<uint8_t> bytes(256);
    for (int i = 0; i < 256; ++i) bytes[i] = uint8_t(i * 7 + 3);
    add_memory(0, bytes);
    for (uint64_t stride :
         {uint64_t{1}, uint64_t{2}, uint64_t{3}, uint64_t{0x100}, uint64_t{0x180}}) {
        for (bool x : {false, true}) {
            uint64_t count = 1000;
            uint64_t expected = 0;
            for (uint64_t i = 0; i < count; ++i) {
                uint64_t n;
                ASSERT_TRUE(fetch_bits(1, whole_bits(2), 0, 5 + i * stride, n));
                expected = x ? expected ^ n : expected + n;
            }
            uint64_t got;
            ASSERT_TRUE(sum_memory(x, 1, whole_bits(2), 0, 5, count, stride, got));
            EXPECT_EQ(got, expected) << stride << " " << x;
        }
    }
    uint64_t v;
    ASSERT_TRUE(eval("sum(n8, 0, -1)", v));
    uint64_t period = 0;
    for (uint8_t b : bytes) period += b;
    uint64_t rest = 0;
    for (int i = 0; i < 255; ++i) rest += bytes[i];
    EXPECT_EQ(v, period * ((ones) / 256) + rest);
}

// With all 64 address bits the numbers repeat too: a stride of 0 reads one
// address, a stride of 2^63 two; memory answering byte by byte, so no run
// shortens the work.
TEST_F(ScanTest, LongSumsEndWithAllAddressBits) {
    settings().set_address_bits(64);
    add_memory(0x100, "03", false);
    add_memory(0x8000000000000100, "05", false);
    uint64_t v;
    ASSERT_TRUE(eval("sum(n8, 0x100, -1, 0)", v));
    EXPECT_EQ(v, 3 * ones);
    ASSERT_TRUE(eval("xor(n8, 0x100, -1, 1 << 63)", v));
    EXPECT_EQ(v, 5u); // 3 an even number of times, 5 an odd one
    EXPECT_FALSE(eval("sum(n8, 0x100, -1, 1 << 62)", v));
}

// The byte-by-byte rule, as fetch_byte gives it.
ScanResult reference_search(const std::vector<uint8_t>& pattern, uint64_t start, uint64_t end,
                            uint64_t step, uint64_t& found) {
    uint64_t count = search_positions(start, end, step);
    uint64_t a = start;
    for (uint64_t k = 0; k < count; ++k, a += step) {
        bool differs = false;
        for (std::size_t i = 0; i < pattern.size() && !differs; ++i) {
            uint8_t b;
            if (!address_space().fetch_byte(a + i, b)) return ScanResult::unreadable;
            differs = b != pattern[i];
        }
        if (!differs) {
            found = a;
            return ScanResult::found;
        }
    }
    return ScanResult::not_found;
}

ScanResult reference_strlen(uint64_t address, uint64_t& length) {
    for (uint64_t n = 0;; ++n) {
        uint8_t b;
        if (!address_space().fetch_byte(address + n, b)) return ScanResult::unreadable;
        if (b == 0) {
            length = n;
            return ScanResult::found;
        }
    }
}

bool reference_sum(bool x, int type, uint32_t attrs, uint64_t address, uint64_t count,
                   uint64_t stride, uint64_t& out) {
    uint64_t acc = 0;
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t v;
        if (!fetch_bits(type, whole_bits(type + 1), attrs, address + i * stride, v)) return false;
        acc = x ? acc ^ v : acc + v;
    }
    out = acc;
    return true;
}

// Memory of few distinct byte values, so that patterns match often and
// break off late: overlapping sections (the first wins), gaps, a section
// that answers byte by byte, and a buffer across the masked wrap.
struct Layout {
    uint32_t address_bits;
    bool segoff;
};

void fill_random(std::mt19937_64& rng, std::vector<uint8_t>& bytes) {
    for (auto& b : bytes) b = uint8_t(rng() % 3 == 0 ? 0 : 1 + rng() % 2);
}

class ScanIdentityTest : public ExprTest, public ::testing::WithParamInterface<Layout> {
  protected:
    void install(std::mt19937_64& rng) {
        settings().set_address_bits(GetParam().address_bits);
        settings().segoff_mapping = GetParam().segoff;
        auto section = [&](uint64_t base, std::size_t size, bool runs) {
            std::vector<uint8_t> bytes(size);
            fill_random(rng, bytes);
            add_memory(base, std::move(bytes), runs);
        };
        section(0x1000, 0x300, true);
        section(0x1200, 0x400, true); // behind the first where they overlap
        section(0x1700, 0x80, false); // byte by byte, after a gap
        section(0x1780, 0x200, true);
        section(0xFF80, 0x100, true); // across 0xFFFF: wraps with 16 bits
    }
};

TEST_P(ScanIdentityTest, SearchMatchesTheByteByByteRule) {
    std::mt19937_64 rng(42 + GetParam().address_bits);
    install(rng);
    const uint64_t steps[] = {1, ones, 2, uint64_t(-3), 0};
    for (int round = 0; round < 3000; ++round) {
        uint64_t start = 0xF00 + rng() % 0xA00;
        uint64_t end = 0xF00 + rng() % 0xA00;
        if (round % 10 == 0) start = 0xFF00 + rng() % 0x200, end = start + 0x300;
        uint64_t step = round % 3 ? (start < end ? 1 : ones) : steps[rng() % 5];
        std::vector<uint8_t> pattern(rng() % 5);
        for (auto& b : pattern) b = uint8_t(rng() % 3);
        uint64_t want = 0, got = 0;
        ScanResult expected = reference_search(pattern, start, end, step, want);
        ScanResult result = search_memory(pattern.data(), pattern.size(), start, end, step, got);
        ASSERT_EQ(result, expected) << start << " " << end << " " << step;
        if (result == ScanResult::found) {
            ASSERT_EQ(got, want) << start << " " << end << " " << step;
        }
    }
}

TEST_P(ScanIdentityTest, StrlenAndSumMatchTheByteByByteRule) {
    std::mt19937_64 rng(7 + GetParam().address_bits);
    install(rng);
    for (int round = 0; round < 2000; ++round) {
        uint64_t address = 0xF80 + rng() % 0xA00;
        uint64_t want = 0, got = 0;
        ScanResult expected = reference_strlen(address, want);
        ASSERT_EQ(memory_strlen(address, got), expected) << address;
        if (expected == ScanResult::found) {
            ASSERT_EQ(got, want) << address;
        }

        int type = int(rng() % 8);
        uint32_t attrs = uint32_t(rng() % 4) << 9; // signed, be
        uint64_t count = rng() % 40, stride = rng() % 10;
        bool x = rng() % 2;
        bool ok_want = reference_sum(x, type, attrs, address, count, stride, want);
        bool ok_got = sum_memory(x, type, whole_bits(type + 1), attrs, address, count, stride, got);
        ASSERT_EQ(ok_got, ok_want) << address << " " << count << " " << stride;
        if (ok_want) {
            ASSERT_EQ(got, want) << address << " " << count << " " << stride;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, ScanIdentityTest,
                         ::testing::Values(Layout{32, false}, Layout{16, false}, Layout{32, true}),
                         [](const auto& info) {
                             return std::to_string(info.param.address_bits) +
                                    (info.param.segoff ? "segoff" : "");
                         });

TEST_F(ScanTest, RunsAreReadWithoutByteReads) {
    std::vector<uint8_t> bytes(1 << 20, 'a');
    bytes[(1 << 20) - 3] = 'b';
    BufferSection* s = add_memory(0x100000, std::move(bytes));
    uint64_t v;
    ASSERT_TRUE(eval("[[ \"ab\" 0x100000 0x200000 ]]", v));
    EXPECT_EQ(v, 0x100000u + (1 << 20) - 4);
    ASSERT_TRUE(eval("[[ \"ba\" 0x1FFFFF 0x100000 ]]", v));
    EXPECT_EQ(v, 0x100000u + (1 << 20) - 3);
    ASSERT_TRUE(eval("sum(n32, 0x100000, 0x1000)", v));
    EXPECT_FALSE(eval("strlen(0x100000)", v)); // runs off the end
    // Only where the pattern runs past the end is a byte read on its own.
    EXPECT_EQ(s->reads, 1u);
}
} // namespace
