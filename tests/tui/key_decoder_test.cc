/*
 * Feeds bytes, pauses and resizes to KeyDecoder and checks which key codes come out and when.
 * Bytes that form an entry of the escape table give one key; an Esc that starts no such entry is
 * held for a second, and the bytes behind it are then decoded afresh. Time is the script's own,
 * read with now_ms(), so the tests can pin the exact millisecond.
 */
#include "tui/escape_table.h"
#include "tui/key_codes.h"
#include "tui/key_decoder.h"
#include "tui/scripted_input.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {
class KeyDecoderTest : public ::testing::Test {
  protected:
    std::vector<int> keys(int n) {
        std::vector<int> out;
        for (int i = 0; i < n; ++i) out.push_back(decoder.next_key());
        return out;
    }
    ScriptedInput input;
    // The script fills both parameters, so bytes and time come from one object; input is declared
    // first because members are built in declaration order.
    KeyDecoder decoder{input, input};
};
using Keys = std::vector<int>;
} // namespace

// A repeated sequence makes insert report false; two codes for the same bytes could not both be
// decoded.
TEST(EscapeTable, SequencesAreDistinct) {
    std::set<std::string_view> seen;
    for (const EscapeEntry& e : escape_table) EXPECT_TRUE(seen.insert(e.view()).second) << e.view();
}

TEST(EscapeTable, HoldsTheClassicEntriesAndTheModifiedForms) {
    EXPECT_EQ(escape_detail::classic.size(), 276u);
    EXPECT_EQ(escape_table.size(), 276u + 130u);
    int flagged = 0;
    for (const EscapeEntry& e : escape_detail::classic) flagged += e.alt_form;
    EXPECT_EQ(flagged, 8 + 4 + 12 + 14 + 5 + 12 + 5);
}

TEST_F(KeyDecoderTest, EveryEntryDecodesAndFlaggedOnesTakeAltAfterEsc) {
    for (const EscapeEntry& e : escape_table) {
        std::string seq(1, '\x1b');
        seq += e.view();
        input.type(seq);
        EXPECT_EQ(decoder.next_key(), e.code) << seq.substr(1);
        // Nothing may stay queued, or the next entry's bytes would be read behind it.
        EXPECT_TRUE(decoder.queue_empty());
        if (!e.alt_form) continue;
        input.type("\x1b" + seq);
        EXPECT_EQ(decoder.next_key(), e.code | key_alt) << seq.substr(1);
    }
    EXPECT_TRUE(input.exhausted());
    EXPECT_EQ(input.now_ms(), 0) << "no decoding waited for the timer";
}

// In the forms with a semicolon, the number after it is 1 plus 1 for Shift, 2 for Alt and 4 for
// Ctrl: 6 is Shift+Ctrl and 8 is all three.
TEST_F(KeyDecoderTest, ClassicAndModifiedFormsOfCommonKeys) {
    const struct {
        const char* seq;
        int code;
    } cases[] = {
        {"[A", key_up},
        {"\x1b[A", key_alt + key_up},
        {"[1;2P", key_shift + key_f(1)},
        {"[1;2S", key_shift + key_f(4)},
        {"[1;5H", key_ctrl_mod + key_home},
        {"[1;5F", key_ctrl_mod + key_end},
        {"[1;5D", key_ctrl_mod + key_left},
        {"[1;3C", key_alt + key_right},
        {"[5;5~", key_ctrl_mod + key_pgup},
        {"[6;3~", key_alt + key_pgdn},
        {"[2;2~", key_shift + key_insert},
        {"[3;5~", key_ctrl_mod + key_delete},
        {"[15;6~", key_shift + key_ctrl_mod + key_f(5)},
        {"[24;8~", key_shift + key_ctrl_mod + key_alt + key_f(12)},
        {"[17;2~", key_shift + key_f(6)},
        {"[1;7B", key_ctrl_mod + key_alt + key_down},
        {"[1;4A", key_shift + key_alt + key_up},
        {"x", key_alt_letter('X')},
        {"7", key_alt_digit(7)},
        {"[067q", key_alt_digit(0)},
        {"[M", key_alt + key_delete},
    };
    for (const auto& c : cases) {
        input.type(std::string("\x1b") + c.seq);
        EXPECT_EQ(decoder.next_key(), c.code) << c.seq;
    }
}

TEST_F(KeyDecoderTest, PlainAndMetaBytes) {
    input.type("a\r\x7f\x03");
    // With the top bit set, a letter or digit becomes Alt plus that key: 0xe1 is 0x80 + 'a' and
    // gives Alt+A, as does 0xc1. 0xa0 has neither beneath it and gives key_meta_other.
    input.type("\xe1\xc1\xb1\xb0\xda\xa0\x80\xff");
    EXPECT_EQ(keys(12), (Keys{'a', 13, 127, 3, key_alt_letter('A'), key_alt_letter('A'),
                              key_alt_digit(1), key_alt_digit(0), key_alt_letter('Z'),
                              key_meta_other, key_meta_other, key_meta_other}));
}

TEST_F(KeyDecoderTest, LoneEscArrivesAfterOneSecond) {
    input.type("\x1b");
    input.pause(5000);
    input.type("q");
    EXPECT_EQ(decoder.next_key(), key_esc);
    EXPECT_EQ(input.now_ms(), 1000);
    EXPECT_EQ(decoder.next_key(), 'q');
}

TEST_F(KeyDecoderTest, EscThenLetterWithinASecond) {
    input.type("\x1b");
    input.pause(900);
    input.type("x\x1b");
    input.pause(999);
    input.type("X");
    EXPECT_EQ(decoder.next_key(), key_alt_letter('X'));
    // Esc X is no sequence: Esc once the second is over, then X.
    EXPECT_EQ(decoder.next_key(), key_esc);
    // Esc came at 900 and X at 1899, inside the second, but the mismatch does not cut the wait
    // short.
    EXPECT_EQ(input.now_ms(), 900 + 1000);
    EXPECT_EQ(decoder.next_key(), 'X');
}

TEST_F(KeyDecoderTest, UnknownOrSlowSequencesArriveAsSeparateKeys) {
    input.type("\x1b[Z");
    input.pause(2000);
    // A comes 1200 ms after this [, too late to complete the sequence for Up.
    input.type("\x1b[");
    input.pause(1200);
    input.type("A");
    EXPECT_EQ(keys(6), (Keys{key_esc, '[', 'Z', key_esc, '[', 'A'}));
}

TEST_F(KeyDecoderTest, EachKeyLeftQueuedGetsAFreshSecond) {
    input.type("\x1b\x1b");
    input.pause(1500);
    input.type("\x1b\x1bx");
    EXPECT_EQ(decoder.next_key(), key_esc);
    EXPECT_EQ(input.now_ms(), 1000);
    EXPECT_EQ(decoder.next_key(), key_esc);
    // The bytes typed meanwhile join the second Esc, which still waits its
    // whole second: Esc Esc Esc x is no sequence, nor is Esc Esc x.
    EXPECT_EQ(input.now_ms(), 2000);
    EXPECT_EQ(decoder.next_key(), key_esc);
    EXPECT_EQ(input.now_ms(), 3000);
    // What is left, Esc x, is a sequence, so the two bytes give one key.
    EXPECT_EQ(decoder.next_key(), key_alt_letter('X'));
}

TEST_F(KeyDecoderTest, AFullQueueGivesUpOnTheEsc) {
    // Esc, [ and 28 nines are thirty bytes; the ~ is the thirty-first and still comes out in its
    // place.
    input.type("\x1b[" + std::string(28, '9') + "~");
    EXPECT_EQ(decoder.next_key(), key_esc);
    EXPECT_EQ(input.now_ms(), 0) << "the thirtieth byte ends the wait";
    EXPECT_EQ(decoder.next_key(), '[');
    for (int i = 0; i < 28; ++i) EXPECT_EQ(decoder.next_key(), '9');
    EXPECT_EQ(decoder.next_key(), '~');
}

TEST_F(KeyDecoderTest, ResizeAtOnceAndInsideASequence) {
    input.resize();
    input.type("\x1b[");
    // This resize discards the pending Esc and [, so b follows as a plain key.
    input.resize();
    input.type("b");
    EXPECT_EQ(keys(3), (Keys{key_resize, key_resize, 'b'}));
}

TEST_F(KeyDecoderTest, PushedBytesDecodeLikeReadOnes) {
    decoder.push_byte(0x1b);
    input.type("OP");
    EXPECT_EQ(decoder.next_key(), key_f(1));
}
