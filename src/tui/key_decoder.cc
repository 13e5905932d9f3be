/*
 * Assembles raw bytes into key codes through a small queue. Bytes enter by push_byte, and next_key
 * either matches the whole queue as an escape sequence or hands out its first byte alone, leaving
 * the rest for later calls.
 */
#include "tui/key_decoder.h"

#include "base/char_class.h"
#include "tui/escape_table.h"
#include "tui/key_codes.h"

#include <cstdint>
#include <cstring>

int key_of_byte(unsigned char byte) {
    if (byte < 0x80) return byte;
    int c = byte & 0x7f;
    if (is_upper(c)) return key_alt + c;
    // Both cases give one code: 0xe1 is 'a' with the high bit set and becomes key_alt + 'A'.
    if (is_lower(c)) return key_alt + c - 'a' + 'A';
    if (is_digit(c)) return key_alt + c - '0';
    return key_meta_other;
}

void KeyDecoder::push_byte(unsigned char byte) {
    if (count_ < queue_capacity) queue_[count_++] = char(byte);
}

int KeyDecoder::take_first() {
    auto first = static_cast<unsigned char>(queue_[0]);
    // The count drops first, so exactly the remaining bytes move down; the ranges overlap, hence
    // memmove.
    std::memmove(queue_, queue_ + 1, std::size_t(--count_));
    return key_of_byte(first);
}

int KeyDecoder::next_key() {
    while (count_ == 0) {
        int byte = source_.read_byte(-1);
        if (byte == ByteSource::resize_report) return key_resize;
        if (byte >= 0) push_byte(static_cast<unsigned char>(byte));
    }
    if (queue_[0] != '\x1b') return take_first();
    // Each decoding step has its own second for the rest of a sequence.
    const int64_t deadline = clock_.now_ms() + escape_wait_ms;
    for (;;) {
        if (int code = lookup_sequence(queued())) {
            count_ = 0;
            return code;
        }
        // A full queue would drop further bytes, so waiting on could not complete a sequence.
        if (count_ == queue_capacity) return take_first();
        int64_t left = deadline - clock_.now_ms();
        if (left <= 0) return take_first();
        int byte = source_.read_byte(int(left));
        if (byte == ByteSource::resize_report) {
            // A resize discards the partial sequence.
            count_ = 0;
            return key_resize;
        }
        if (byte >= 0) push_byte(static_cast<unsigned char>(byte));
    }
}
