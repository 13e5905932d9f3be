/*
 * Checks that the address mask follows the address width, that the print file name is cut to 200
 * characters, and that settings() gives one shared object.
 */
#include "base/settings.h"

#include <gtest/gtest.h>

TEST(Settings, MaskFollowsBits) {
    Settings s;
    EXPECT_EQ(s.address_mask, 0xffffffffu);
    // Full width is a case of its own, since shifting a 64-bit value by 64 is undefined in C++.
    s.set_address_bits(64);
    EXPECT_EQ(s.address_mask, ~uint64_t{0});
    s.set_address_bits(8);
    EXPECT_EQ(s.address_mask, 0xffu);
    s.set_address_bits(63);
    EXPECT_EQ(s.address_mask, 0x7fffffffffffffffu);
}

TEST(Settings, PrintFileIsBounded) {
    Settings s;
    EXPECT_STREQ(s.print_file, "zv.log");
    std::string longer(300, 'x');
    s.set_print_file(longer.c_str());
    EXPECT_EQ(std::string(s.print_file), std::string(200, 'x'));
    EXPECT_EQ(&settings(), &settings());
}
