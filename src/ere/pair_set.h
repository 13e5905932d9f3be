// Marks on (state, position) pairs, for the searches that explore each pair once.
#pragma once

#include "ere/ere_impl.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace ere {

// A set of (state, position) pairs for positions from base on, over the
// scratch bits; rows are cleared as the search first reaches them.
class PairSet {
  public:
    PairSet(std::vector<std::uint64_t>& bits, std::size_t base, std::size_t rows, int states)
        : bits_(bits), base_(base), rows_(rows),
          words_((static_cast<std::size_t>(states) + 63) / 64) {
        ensure(bits_, rows * words_);
    }

    bool has(unsigned state, std::size_t pos) { return word(state, pos) & bit(state); }
    // Adds the pair; true when it was there already.
    bool add(unsigned state, std::size_t pos) {
        std::uint64_t& w = word(state, pos);
        if (w & bit(state)) return true;
        w |= bit(state);
        return false;
    }

  private:
    static std::uint64_t bit(unsigned state) { return std::uint64_t{1} << (state & 63); }
    std::uint64_t& word(unsigned state, std::size_t pos) {
        std::size_t row = pos - base_;
        if (row >= cleared_) {
            // A few rows at a time: searches usually stop long before the end.
            std::size_t upto = std::min(std::max(row + 1, cleared_ + kClearRows), rows_);
            std::memset(&bits_[cleared_ * words_], 0,
                        (upto - cleared_) * words_ * sizeof(std::uint64_t));
            cleared_ = upto;
        }
        return bits_[row * words_ + (state >> 6)];
    }

    static constexpr std::size_t kClearRows = 32;

    std::vector<std::uint64_t>& bits_;
    std::size_t base_;
    std::size_t rows_;
    std::size_t words_;
    std::size_t cleared_ = 0;
};

} // namespace ere
