#pragma once
// A bounded line of text that values are written into. It holds the first
// `capacity` characters exactly; what would fall beyond is dropped, and
// writers stop early once the text is full, so a value that points anywhere
// costs no more than the line it is shown on. The write position can be
// moved back, which the width rule needs to cut text already written.

#include "base/shared_str.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

class TextOut {
  public:
    // Lines are shown and printed up to 500 characters; a little more is
    // kept so that a cut at 500 never meets a half-written tail.
    static constexpr uint32_t capacity = 512;
    // Values and instances one text may start before it counts as full: a
    // safety net for shapes (branching pointers under narrow widths) whose
    // cut-away text would otherwise grow with the depth.
    static constexpr uint32_t step_budget = 65536;

    TextOut() = default;
    TextOut(const TextOut&) = default;
    TextOut& operator=(const TextOut&) = default;

    // The write position: the characters held are [0, size()).
    uint32_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    // True when nothing more would be kept (the capacity, or an inner width
    // limit, is reached, or the step budget is spent).
    bool full() const { return size_ >= limit_ || steps_ == 0; }

    std::string_view view() const { return {buf_, size_}; }
    const char* data() const { return buf_; }
    // NUL-terminated text.
    const char* c_str() {
        buf_[size_] = '\0';
        return buf_;
    }
    SharedStr shared() const { return SharedStr(buf_, size_); }
    char at(uint32_t pos) const { return pos < size_ ? buf_[pos] : '\0'; }

    void clear() {
        size_ = 0;
        limit_ = capacity;
        steps_ = step_budget;
    }

    void put(char c) {
        if (size_ < limit_) buf_[size_++] = c;
    }
    void put(const char* s, std::size_t n) {
        std::size_t room = limit_ > size_ ? limit_ - size_ : 0;
        if (n > room) n = room;
        std::memcpy(buf_ + size_, s, n);
        size_ += uint32_t(n);
    }
    void put(std::string_view s) { put(s.data(), s.size()); }
    void put(const char* s) { put(s, std::strlen(s)); }
    void put(const SharedStr& s) { put(s.c_str(), s.length()); }
    void fill(char c, uint32_t n) {
        uint32_t room = limit_ > size_ ? limit_ - size_ : 0;
        if (n > room) n = room;
        std::memset(buf_ + size_, c, n);
        size_ += n;
    }

    // Moves the write position back to `pos` (no effect when beyond it).
    void truncate(uint32_t pos) {
        if (pos < size_) size_ = pos;
    }
    // Replaces a character already written.
    void set_at(uint32_t pos, char c) {
        if (pos < size_) buf_[pos] = c;
    }

    // An inner limit below the capacity: writes stop at it until it is put
    // back. Used to write no more of an element than its width can show.
    uint32_t limit() const { return limit_; }
    void set_limit(uint32_t limit) { limit_ = limit < capacity ? limit : capacity; }

    // Counts one value or instance started; false once the budget is spent.
    bool spend_step() {
        if (steps_ == 0) return false;
        --steps_;
        return true;
    }

  private:
    uint32_t size_ = 0;
    uint32_t limit_ = capacity;
    uint32_t steps_ = step_budget;
    char buf_[capacity + 1];
};
