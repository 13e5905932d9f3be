/*
 * Checks copy-on-write strings through their pointers and share counts: copies use one record
 * until one of them is assigned or appended to, and the others keep their text. Padding, streaming
 * and the escaping of double quotes are checked as well.
 */
#include "base/quote_escape.h"
#include "base/shared_str.h"

#include <gtest/gtest.h>
#include <sstream>

TEST(SharedStr, CopiesShareOneRecordUntilAssigned) {
    SharedStr a("name");
    SharedStr b(a);
    EXPECT_EQ(a.c_str(), b.c_str());
    EXPECT_EQ(a.share_count(), 2);
    b = "other";
    EXPECT_STREQ(a.c_str(), "name");
    EXPECT_STREQ(b.c_str(), "other");
    EXPECT_EQ(a.share_count(), 1);
    EXPECT_EQ(b.share_count(), 1);
}

TEST(SharedStr, SoleOwnerIsChangedInPlace) {
    SharedStr a("x");
    SharedStr b(a);
    b = "y"; // b now owns a record alone
    b = "zz";
    EXPECT_STREQ(b.c_str(), "zz");
    EXPECT_EQ(b.share_count(), 1);
    b = b; // self-assignment keeps text and count
    EXPECT_STREQ(b.c_str(), "zz");
    EXPECT_EQ(b.share_count(), 1);
}

TEST(SharedStr, ConcatenationNeverTouchesSharedText) {
    SharedStr a("ab");
    SharedStr keep(a);
    // keep still shares the record, so the append has to move a to a record of its own; writing in
    // place would change keep too.
    a += "cd";
    a += SharedStr("ef");
    EXPECT_STREQ(a.c_str(), "abcdef");
    EXPECT_STREQ(keep.c_str(), "ab");
    EXPECT_STREQ((keep + keep).c_str(), "abab");
    EXPECT_STREQ((SharedStr() + "").c_str(), "");
    EXPECT_TRUE(SharedStr().empty());
}

TEST(SharedStr, Pad) {
    SharedStr ab("ab");
    // The result has exactly the asked length: spaces fill it on the right, and longer text is
    // cut.
    EXPECT_STREQ(ab.pad(5).c_str(), "ab   ");
    EXPECT_STREQ(ab.pad(2).c_str(), "ab");
    EXPECT_STREQ(ab.pad(1).c_str(), "a");
    EXPECT_STREQ(ab.pad(0).c_str(), "");
    std::ostringstream os;
    os << ab;
    EXPECT_EQ(os.str(), "ab");
}
TEST(QuoteEscape, OnlyDoubleQuotesGainABackslash) {
    const std::pair<const char*, const char*> cases[] = {
        {"a\"b", "a\\\"b"}, {"a\\b", "a\\b"}, {"", ""}, {"\"\"", "\\\"\\\""}, {"plain", "plain"}};
    for (const auto& [in, out] : cases) EXPECT_STREQ(quote_escape(in).c_str(), out) << in;
}
