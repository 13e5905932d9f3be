// Searching a text with a compiled expression.
#pragma once

#include "ere/ere_impl.h"

#include <cstddef>

namespace ere {

constexpr int kShortest = 1;     // search flag bit 0
constexpr int kStopAtAccept = 2; // search flag bit 1

// The text is NUL-terminated at text[length]. Fills position and match_length
// of the first start position from offset on that yields a match.
[[nodiscard]] bool search(const Ere& ere, int flags, const unsigned char* text, std::size_t length,
                          std::size_t offset, std::size_t& position, std::size_t& match_length,
                          EreCaptures* captures);

} // namespace ere
