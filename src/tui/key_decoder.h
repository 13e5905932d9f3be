#pragma once
// Turns the raw bytes of a terminal into key codes: escape sequences through
// the escape table, meta bytes into Alt, and a lone Esc into Esc once one
// second has passed without the rest of a sequence.

#include "tui/terminal_backend.h"

#include <string_view>

class KeyDecoder {
  public:
    static constexpr int queue_capacity = 30;
    static constexpr int escape_wait_ms = 1000;

    KeyDecoder(ByteSource& source, Clock& clock) : source_(source), clock_(clock) {}

    // The next key, waiting for its first byte.
    int next_key();
    // Queues a byte read elsewhere (peek_key reads without waiting).
    void push_byte(unsigned char byte);
    bool queue_empty() const { return count_ == 0; }
    void clear() { count_ = 0; }

  private:
    std::string_view queued() const { return {queue_, std::size_t(count_)}; }
    int take_first();

    ByteSource& source_; // not owned
    Clock& clock_;       // not owned
    char queue_[queue_capacity] = {};
    int count_ = 0;
};

// The key of one byte: itself below 0x80; a meta letter or digit as Alt; any
// other byte from 0x80 as key_meta_other.
int key_of_byte(unsigned char byte);
