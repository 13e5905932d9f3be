/*
 * Checks how an address finds its byte: parsing of file arguments, address masking, seg:off
 * mapping, section priority and bulk reads. Sections sit in a list whose order is their priority,
 * and a fetch or store goes to the first one that covers the mapped address. Tests add sections,
 * adjust the shared settings and then read through the address space, so a changed setting affects
 * all later mapped accesses in that test. The byte-by-byte fetch serves as the reference for the
 * bulk one.
 */
#include "mem/address_space.h"

#include "mem/mem_section_file.h"
#include "mem_fixture.h"

namespace {
class Space : public MemTest {
  protected:
    // The cast gives null when the section at that index is not a file section.
    MemSectionFile* file_at(int i) {
        return dynamic_cast<MemSectionFile*>(address_space().sections.nth(i));
    }
    // Uses EXPECT because a fatal ASSERT cannot be used in a function that returns a value. After
    // a failed fetch the result is 0 and the test goes on.
    uint8_t byte_at(uint64_t address) {
        uint8_t b = 0;
        EXPECT_TRUE(address_space().fetch_byte(address, b)) << std::hex << address;
        return b;
    }
};

TEST_F(Space, FileArgumentAddresses) {
    std::string path = write_file("data.bin", {1, 2, 3});
    // The prefix picks the base: 0x is hexadecimal, 0b binary and a plain leading 0 octal, so
    // "@010" is 8. Leading blanks are skipped and reading stops at the first character that does
    // not fit, so "@12ab" is 12. No digits give 0.
    const std::pair<const char*, uint64_t> cases[] = {
        {"", 0},  {"@0x1000", 4096},      {"@010", 8},   {"@0b101", 5}, {"@12ab", 12},
        {"@", 0}, {"@  0x20 junk", 0x20}, {"@0X10", 16},
    };
    for (const auto& [suffix, base] : cases) {
        add(path + suffix);
        // Sections pile up from case to case, and the newest is the last in the list.
        MemSectionFile* f = file_at(address_space().sections.count() - 1);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->base, base) << suffix;
        EXPECT_STREQ(f->name(), path.c_str());
        EXPECT_EQ(f->length, 3u);
    }
}

TEST_F(Space, ArgumentMessages) {
    std::string empty = write_file("empty.bin", {});
    EXPECT_EQ(refused("!x"), "missing memory extension name");
    EXPECT_EQ(refused("!"), "missing memory extension name");
    EXPECT_EQ(refused("@0x100"), "can't open file");
    EXPECT_EQ(refused(dir + "/missing.bin@0x1000"), "can't open file");
    EXPECT_EQ(refused(dir), "can't open file") << "a directory";
    EXPECT_EQ(refused("nosuchlib!"), "can't load shared library");
    EXPECT_TRUE(address_space().sections.is_empty()) << "failed sections are not kept";
    // An empty file is no failure: it makes a section of length 0 that is kept.
    add(empty);
    EXPECT_EQ(address_space().sections.count(), 1);
}

TEST_F(Space, MaskAndSegOffMapping) {
    // Without segoff the low `bits` bits are kept: 0x1234 at 8 bits is 0x34. With it, the upper
    // half of the low 32 bits is a segment, shifted left by four and added to the offset:
    // 0x12345678 gives 0x12340 + 0x5678 = 0x179B8.
    const struct {
        uint32_t bits;
        bool segoff;
        uint64_t in, out;
    } cases[] = {
        {32, false, 0x100000010, 0x10},     {64, false, 0x100000010, 0x100000010},
        {8, false, 0x1234, 0x34},           {32, true, 0x12345678, 0x179B8},
        {32, true, 0xFFFFFFFF, 0x0FFEF},    // FFFF0 + FFFF wraps at 20 bits
        {64, true, 0xABCD00012345, 0x2355}, // bits above 31 dropped: 1:2345
        {64, true, 0x0010000F, 0x10F},
    };
    for (const auto& c : cases) {
        settings().set_address_bits(c.bits);
        settings().segoff_mapping = c.segoff;
        EXPECT_EQ(AddressSpace::map_address(c.in), c.out) << std::hex << c.in;
    }
    // The loop left other values behind. With the defaults, 0x100000010 is cut to 32 bits and
    // reaches byte 0x10.
    settings() = Settings{};
    std::vector<uint8_t> bytes(0x20);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i);
    add_file(bytes, 0);
    EXPECT_EQ(byte_at(0x100000010), 0x10);
    ASSERT_TRUE(address_space().store_byte(0x300000011, 0xAA));
    EXPECT_EQ(file_at(0)->bytes()[0x11], 0xAA);
    settings().segoff_mapping = true;
    EXPECT_EQ(byte_at(0x00010005), 0x15) << "1:5 is physical 0x15";
    uint8_t b;
    EXPECT_TRUE(address_space().fetch_byte_raw(0x5, b));
    EXPECT_FALSE(address_space().fetch_byte_raw(0x00010005, b)) << "raw accesses are not mapped";
}

TEST_F(Space, PriorityRotationAndStores) {
    // The first file covers 0x100 to 0x103 and the second 0x102 to 0x105, so they compete for
    // 0x102 and 0x103.
    add_file({0xA0, 0xA1, 0xA2, 0xA3}, 0x100);
    add_file({0xB0, 0xB1, 0xB2, 0xB3}, 0x102);
    add_file({}, 0x100); // empty: covers nothing
    EXPECT_EQ(byte_at(0x103), 0xA3);
    EXPECT_EQ(byte_at(0x105), 0xB3);
    uint8_t b;
    EXPECT_FALSE(address_space().fetch_byte(0x106, b));
    EXPECT_FALSE(address_space().store_byte(0x106, 1));

    ASSERT_TRUE(address_space().store_byte(0x102, 0x11));
    EXPECT_EQ(file_at(0)->bytes()[2], 0x11);
    EXPECT_EQ(file_at(1)->bytes()[0], 0xB0) << "only the first covering section is written";
    EXPECT_TRUE(file_at(0)->is_modified());
    EXPECT_FALSE(file_at(1)->is_modified());

    // With the second file in front, 0x102 reads its untouched 0xB0 instead of the stored 0x11,
    // while 0x101 still falls through to the first file.
    address_space().rotate_first_to_last(); // B, empty, A
    EXPECT_EQ(byte_at(0x102), 0xB0);
    EXPECT_EQ(byte_at(0x101), 0xA1);
    address_space().rotate_last_to_first(); // A, B, empty
    EXPECT_EQ(byte_at(0x102), 0x11);
    EXPECT_EQ(file_at(2)->length, 0u);

    address_space().destroy_all();
    // Rotating an empty list must leave it empty.
    address_space().rotate_first_to_last();
    address_space().rotate_last_to_first();
    EXPECT_TRUE(address_space().sections.is_empty());
}

TEST_F(Space, SectionPassingTheTopWrapsToZero) {
    // At the default 32 bits the fetched addresses would be cut down and never reach this base.
    settings().set_address_bits(64);
    add_file({1, 2, 3, 4}, 0xFFFFFFFFFFFFFFFE);
    EXPECT_EQ(byte_at(0xFFFFFFFFFFFFFFFE), 1);
    EXPECT_EQ(byte_at(0xFFFFFFFFFFFFFFFF), 2);
    // Modulo 2^64, address 0 is two past the base, so it holds the third byte. Address 2 is four
    // past it, just beyond the end.
    EXPECT_EQ(byte_at(0), 3);
    EXPECT_EQ(byte_at(1), 4);
    uint8_t b;
    EXPECT_FALSE(address_space().fetch_byte(2, b));
    EXPECT_FALSE(address_space().fetch_byte(0xFFFFFFFFFFFFFFFD, b));
}

TEST_F(Space, SpanStopsWhereTheAnswerChanges) {
    std::vector<uint8_t> big(0x100);
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i);
    add_file({0xEE, 0xEE}, 0x1040); // higher priority, starts inside the run below
    add_file(big, 0x1000);
    // Spans are compared with this pointer, which shows that they point into the section's own
    // storage and are not copies.
    const uint8_t* base = file_at(1)->bytes();
    auto span = [](uint64_t a, std::size_t max) { return address_space().span_at(a, max); };

    ByteSpan s = span(0x1000, 0x1000);
    EXPECT_EQ(s.data, base);
    EXPECT_EQ(s.size, 0x40u) << "stops where the first section begins";
    EXPECT_EQ(span(0x1040, 100).size, 2u);
    EXPECT_EQ(span(0x1042, 0x1000).size, 0xBEu) << "to the end of the file";
    EXPECT_EQ(span(0x1042, 5).size, 5u);
    EXPECT_EQ(span(0x1100, 5).size, 0u) << "no section";
    EXPECT_EQ(span(0x1000, 0).size, 0u);

    // The 32-bit mask: 0x1_0000_1000 is 0x1000, and a run stops at the wrap.
    EXPECT_EQ(span(0x100001000, 0x10).data, base);
    add_file(big, 0xFFFFFF80);
    // The file goes on for 0x90 bytes from here, but only 0x10 addresses remain before the masked
    // address returns to 0.
    EXPECT_EQ(span(0xFFFFFFF0, 0x100).size, 0x10u);
}

TEST_F(Space, SpanUnderSegOffMapping) {
    std::vector<uint8_t> big(0x200);
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = uint8_t(i);
    add_file(big, 0x10000);
    // This file runs past 0x100000, so the second span below has to stop because of the mapping,
    // not because the file ends.
    add_file(big, 0xFFF00);
    settings().segoff_mapping = true;
    // 1:FFF8 is physical 0x10008; the next address, 2:0, is physical 0x20.
    ByteSpan s = address_space().span_at(0x0001FFF8, 0x100);
    EXPECT_EQ(s.data, file_at(0)->bytes() + 8);
    EXPECT_EQ(s.size, 8u);
    // FFFF:0 is physical 0xFFFF0; FFFF:10 wraps to physical 0.
    s = address_space().span_at(0xFFFF0000, 0x100);
    EXPECT_EQ(s.data, file_at(1)->bytes() + 0xF0);
    EXPECT_EQ(s.size, 0x10u);
}

TEST_F(Space, SpanNeedsNoSectionWithoutStorageInFront) {
    add_file(std::vector<uint8_t>(0x100, 0x11), 0x1000);
    auto* rec = new RecordingSection(0x1080, {0x22});
    address_space().sections.prepend(rec); // answers byte by byte, before the file
    // The recording section covers only 0x1080, outside the 0x10 bytes asked for, yet its place in
    // front of the file is enough to give an empty span.
    EXPECT_EQ(address_space().span_at(0x1000, 0x10).size, 0u);
    address_space().rotate_first_to_last();
    EXPECT_EQ(address_space().span_at(0x1000, 0x100).size, 0x100u) << "behind the file: no effect";
}

// fetch_run gives exactly what fetch_byte gives, address by address, up to
// the first unreadable byte, whatever the mask, mapping and priorities.
TEST_F(Space, FetchRunIsFetchByteInBulk) {
    std::vector<uint8_t> a(0x300), b(0x300);
    // The two patterns are complements, so they differ at every offset and a byte taken from the
    // wrong file at the same offset shows up.
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = uint8_t(i), b[i] = uint8_t(~i);
    add_file(a, 0xFFF80);
    // Lies inside the file at 0x10000 but ahead of it in the list, so a run through 0x10040 has to
    // switch from the file to this section and back.
    auto* rec = new RecordingSection(0x10040, std::vector<uint8_t>(0x20, 0x5A));
    address_space().sections.append(rec);
    add_file(b, 0x10000);
    // These two files cross the 32-bit and the 64-bit wrap.
    add_file(a, 0xFFFFFF00);
    add_file(b, 0xFFFFFFFFFFFFFF80);
    // Starts lie at or shortly before an edge: 0x1003C is four bytes before the recording section,
    // and 0xFFFFFFF0 sixteen before the 32-bit wrap.
    const uint64_t starts[] = {0xFFF80,    0xFFFF0,    0x0FFFF0,           0x10000,
                               0x1003C,    0xFFFFFFF0, 0xFFFFFFFFFFFFFFF0, 0x0000FFF0,
                               0xF000FF80, 0x0001FFF0, 0x1000FFC0};
    for (uint32_t bits : {16u, 32u, 64u}) {
        for (bool segoff : {false, true}) {
            settings().set_address_bits(bits);
            settings().segoff_mapping = segoff;
            for (uint64_t start : starts) {
                std::vector<uint8_t> expected;
                uint8_t byte;
                while (expected.size() < 0x200 &&
                       address_space().fetch_byte(start + expected.size(), byte))
                    expected.push_back(byte);
                // The filler makes bytes that were counted but not written likely to show. Cutting
                // the buffer to n afterwards lets one comparison check both the length and the
                // contents.
                std::vector<uint8_t> got(0x200, 0xCC);
                std::size_t n = address_space().fetch_run(start, got.data(), got.size());
                got.resize(n);
                EXPECT_EQ(got, expected)
                    << "bits " << bits << " segoff " << segoff << " start " << std::hex << start;
            }
        }
    }
}
} // namespace
