/*
 * Pins down how numbers of one to eight bytes, and bit ranges within them, are read from and
 * written to the address space. File sections serve to check values, while a RecordingSection
 * shows in which order bytes are touched and where a refused address stops the work. Addresses are
 * cut to 32 bits unless a test asks for 64. The last test assembles numbers from single-byte
 * fetches and compares them with fetch_number around the boundaries where a bulk read could go
 * wrong.
 */
#include "mem/numbers.h"

#include "mem_fixture.h"

namespace {
constexpr uint64_t all = ~uint64_t{0};
// A type is its width in bytes less one: n24 = 2 has three bytes and n64 = 7 has eight.
constexpr int n8 = 0, n16 = 1, n24 = 2, n32 = 3, n40 = 4, n64 = 7;

class Numbers : public MemTest {};

// The expected value is the full 64-bit result, with the sign already extended where attrs ask for
// it.
struct FetchCase {
    int type;
    uint32_t attrs;
    uint64_t expected;
};

TEST_F(Numbers, FetchByteOrderWidthAndSign) {
    // 0x84 has its top bit set and 0x01 has not, so the same four bytes are negative in
    // little-endian order and positive in big-endian order.
    add_file({0x01, 0x02, 0x03, 0x84, 0x05, 0x06, 0x07, 0xFF}, 0x100);
    const FetchCase cases[] = {
        {n8, 0, 0x01},
        {n24, 0, 0x030201},
        {n24, attr_be, 0x010203},
        {n32, 0, 0x84030201},
        {n32, attr_signed, 0xFFFFFFFF84030201},
        {n32, attr_be | attr_signed, 0x01020384},
        {n40, 0, 0x0584030201},
        {n40, attr_be, 0x0102038405},
        {n64, 0, 0xFF07060584030201},
        {n64, attr_be, 0x01020384050607FF},
        {n64, attr_signed, 0xFF07060584030201},
    };
    for (const FetchCase& c : cases) {
        uint64_t v = 0;
        ASSERT_TRUE(fetch_number(c.type, c.attrs, 0x100, v)) << c.type;
        EXPECT_EQ(v, c.expected) << "type " << c.type << " attrs " << c.attrs;
    }
    uint64_t v = 0;
    ASSERT_TRUE(fetch_number(n8, attr_signed, 0x107, v));
    EXPECT_EQ(v, all);
    ASSERT_TRUE(fetch_number(n8, 0, 0x107, v));
    EXPECT_EQ(v, 0xFFu);
    // Type 8 would mean nine bytes, more than the 64-bit result can hold.
    EXPECT_FALSE(fetch_number(8, 0, 0x100, v)) << "not a number type";
}

TEST_F(Numbers, FetchFailsWhenAnyByteIsUnreadable) {
    add_file({0x11, 0x22}, 0x100);
    uint64_t v = 0x5555;
    // Here the first byte is readable and the second is not; in the next call the first is missing
    // and the rest starts inside the section.
    EXPECT_FALSE(fetch_number(n16, 0, 0x101, v));
    EXPECT_FALSE(fetch_number(n32, attr_be, 0x0FF, v));
    EXPECT_EQ(v, 0x5555u) << "no value on failure";
}

TEST_F(Numbers, FetchOrderOfBytesAndPointOfFailure) {
    auto* rec = new RecordingSection(0x10, {1, 2, 3, 4, 5, 6, 7, 8});
    address_space().sections.append(rec);
    uint64_t v;
    ASSERT_TRUE(fetch_number(n24, 0, 0x10, v));
    // Both 24-bit orders start at the most significant byte, which is at 0x12 in little-endian and
    // at 0x10 in big-endian.
    EXPECT_EQ(rec->reads, (std::vector<uint64_t>{0x12, 0x11, 0x10}));
    rec->reads.clear();
    ASSERT_TRUE(fetch_number(n24, attr_be, 0x10, v));
    EXPECT_EQ(rec->reads, (std::vector<uint64_t>{0x10, 0x11, 0x12}));
    rec->reads.clear();
    // The little-endian 32-bit fetch differs: it goes up from the least significant byte.
    ASSERT_TRUE(fetch_number(n32, 0, 0x10, v));
    EXPECT_EQ(rec->reads, (std::vector<uint64_t>{0x10, 0x11, 0x12, 0x13}));
    rec->reads.clear();
    rec->refuse = {0x15};
    EXPECT_FALSE(fetch_number(n64, 0, 0x10, v));
    // The refused 0x15 is not in the list, because the section records an address only after
    // accepting it.
    EXPECT_EQ(rec->reads, (std::vector<uint64_t>{0x17, 0x16})) << "stops at the first failure";
}

TEST_F(Numbers, StoreOrderAndPartialStore) {
    auto* rec = new RecordingSection(0x20, {0, 0, 0, 0});
    address_space().sections.append(rec);
    ASSERT_TRUE(store_number(n32, attr_be, 0x20, 0x11223344));
    using W = std::vector<std::pair<uint64_t, uint8_t>>;
    // Stores begin with the least significant byte in either byte order: 0x44 goes to 0x23, the
    // highest address of the big-endian number.
    EXPECT_EQ(rec->writes, (W{{0x23, 0x44}, {0x22, 0x33}, {0x21, 0x22}, {0x20, 0x11}}));
    rec->writes.clear();
    ASSERT_TRUE(store_number(n24, 0, 0x20, 0xAABBCCDD));
    // Only three bytes fit, so the 0xAA on top is dropped.
    EXPECT_EQ(rec->writes, (W{{0x20, 0xDD}, {0x21, 0xCC}, {0x22, 0xBB}}));

    rec->writes.clear();
    rec->refuse = {0x21};
    EXPECT_FALSE(store_number(n32, attr_be, 0x20, 0x11223344));
    // 0x21 is refused and 0x20 never tried, so the number is left half new and half old.
    EXPECT_EQ(rec->writes, (W{{0x23, 0x44}, {0x22, 0x33}})) << "no undo";
}

TEST_F(Numbers, BitRangesReadAndWrite) {
    add_file({0xAB, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xF0}, 0);
    uint64_t v;
    // The three values are the number's top bit, then the highest and lowest bit of the range.
    // Bits 3 to 0 of 0xAB are 0xB, or 11; read as signed four bits that is 11 - 16 = -5.
    ASSERT_TRUE(fetch_bits(n8, {7, 3, 0}, 0, 0, v));
    EXPECT_EQ(v, 0xBu);
    ASSERT_TRUE(fetch_bits(n8, {7, 3, 0}, attr_signed, 0, v));
    EXPECT_EQ(v, uint64_t(-5));
    ASSERT_TRUE(fetch_bits(n64, {63, 63, 60}, attr_signed, 0, v));
    EXPECT_EQ(v, all);

    // Only the upper half changes: 0xAB becomes 0x5B.
    ASSERT_TRUE(store_bits(n8, {7, 7, 4}, 0, 0, 0x5));
    ASSERT_TRUE(fetch_number(n8, 0, 0, v));
    EXPECT_EQ(v, 0x5Bu);
    ASSERT_TRUE(store_bits(n8, {7, 7, 4}, 0, 0, 0x15));
    ASSERT_TRUE(fetch_number(n8, 0, 0, v));
    EXPECT_EQ(v, 0x5Bu) << "cut to four bits";

    ASSERT_TRUE(store_bits(n16, {15, 15, 0}, attr_be, 0, 0x1234));
    ASSERT_TRUE(fetch_number(n16, 0, 0, v));
    EXPECT_EQ(v, 0x3412u) << "a whole range is a plain store";
    // Bits 11 to 4 of 0x1234 are replaced by 0xFF while the outer digits 1 and 4 stay, giving
    // 0x1FF4.
    ASSERT_TRUE(store_bits(n16, {15, 11, 4}, attr_be, 0, 0xFF));
    ASSERT_TRUE(fetch_number(n16, attr_be, 0, v));
    EXPECT_EQ(v, 0x1FF4u);
}

TEST_F(Numbers, PartialRangeStoreWritesNothingWhenTheNumberIsUnreadable) {
    auto* rec = new RecordingSection(0x40, {0xAB, 0xCD});
    rec->refuse = {0x41};
    address_space().sections.append(rec);
    // Bits 7 to 4 lie entirely in the readable byte at 0x40, yet the whole number is fetched first
    // to keep its other bits. A store without that fetch would have written 0x40 before meeting
    // 0x41.
    EXPECT_FALSE(store_bits(n16, {15, 7, 4}, 0, 0x40, 0x5));
    EXPECT_TRUE(rec->writes.empty());
}

TEST_F(Numbers, AddressesWrapAtTheMaskAndAtTheTop) {
    add_file({0xEE}, 0xFFFFFFFF);
    add_file({0x11}, 0);
    uint64_t v;
    ASSERT_TRUE(fetch_number(n16, 0, 0xFFFFFFFF, v)) << "0x100000000 masks to 0";
    EXPECT_EQ(v, 0x11EEu);
    // 0x1FFFFFFFF is cut to 0xFFFFFFFF, which gets 0x33, and the next byte, 0x22, goes to address
    // 0.
    ASSERT_TRUE(store_number(n16, 0, 0x1FFFFFFFF, 0x2233));
    ASSERT_TRUE(fetch_number(n16, attr_be, 0xFFFFFFFF, v));
    EXPECT_EQ(v, 0x3322u);

    settings().set_address_bits(64);
    // With 64 bits the second byte is at 0x100000000, where no section answers.
    EXPECT_FALSE(fetch_number(n16, 0, 0xFFFFFFFF, v));
    add_file({0x77, 0x88, 0x99}, 0xFFFFFFFFFFFFFFFF); // passes the top: covers 0 and 1 too
    ASSERT_TRUE(fetch_number(n24, 0, 0xFFFFFFFFFFFFFFFF, v));
    // The bytes are 0x77 at the top, 0x22 at address 0 from the earlier store, and 0x99 at address
    // 1. The new file's 0x88 is never seen.
    EXPECT_EQ(v, 0x992277u) << "address 0 still answered by the section named first";
}

// However the bytes are found (bulk or one by one), the number is the one
// assembled from fetch_byte of each of its addresses.
TEST_F(Numbers, SameAsByteByByteAcrossBoundaries) {
    std::vector<uint8_t> bytes(0x40);
    // The odd step makes all 64 bytes different, so a swapped or repeated byte changes the result,
    // and both signs occur.
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(0x80 + i * 7);
    add_file(bytes, 0xFFE0);
    add_file(bytes, 0x10FFE0);
    auto* rec = new RecordingSection(0x10010, std::vector<uint8_t>(8, 0x5A));
    address_space().sections.append(rec);
    for (bool segoff : {false, true}) {
        settings().segoff_mapping = segoff;
        // The starts lie close below or above a boundary: eight bytes from 0xFFF9 just reach
        // 0x10000, and from 0xFFFFFFFC they pass the 32-bit mask.
        for (uint64_t a : {0xFFE0ull, 0xFFF9ull, 0xFFFCull, 0x10000ull, 0x1000Cull, 0x1FFFAull,
                           0xFFFFFFFCull, 0x0FFFFFFFAull, 0xF000FFFAull}) {
            for (int type = 0; type <= 7; ++type) {
                for (uint32_t attrs : {0u, attr_be, attr_signed, attr_be | attr_signed}) {
                    uint32_t w = number_width(type);
                    uint64_t expected = 0;
                    bool readable = true;
                    for (uint32_t i = 0; i < w && readable; ++i) {
                        uint8_t b;
                        readable = address_space().fetch_byte(a + i, b);
                        // The byte's place in the number: for three big-endian bytes the first
                        // address gets place 2, the most significant.
                        uint32_t k = (attrs & attr_be) ? w - 1 - i : i;
                        expected |= uint64_t(b) << (8 * k);
                    }
                    // Shifting by 8 * w - 1 leaves just the sign bit. Eight bytes are left out
                    // because they have nothing above them to fill, and a shift by 64 is
                    // undefined.
                    if (readable && (attrs & attr_signed) && w < 8 && (expected >> (8 * w - 1)))
                        expected |= all << (8 * w);
                    uint64_t v = 0;
                    // Both ways must also agree on failure; the value is compared only when every
                    // byte was readable.
                    ASSERT_EQ(fetch_number(type, attrs, a, v), readable) << std::hex << a;
                    if (readable) {
                        EXPECT_EQ(v, expected) << std::hex << a << " type " << type;
                    }
                }
            }
        }
    }
}

} // namespace
