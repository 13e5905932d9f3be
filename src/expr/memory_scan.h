#pragma once
// Searching, measuring and summing memory for the [[ ]], strlen, sum and
// xor built-ins. Each gives the results of the byte-by-byte rule through
// fetch_byte (address mask, seg:off mapping and section priority
// included), but reads runs of bytes straight from the section that holds
// them wherever the address space has such runs.

#include "mem/bit_range.h"

#include <cstddef>
#include <cstdint>

enum class ScanResult { found, not_found, unreadable };

// The first position a = start, start + step, ... at which the pattern's
// bytes are in memory; `end` itself is not tried. A byte that cannot be read
// before a difference is seen ends the search as unreadable. An empty
// pattern matches at the first position.
//
// When the step never lands on `end` (a step of 0, or one that jumps over
// it), the search ends as not found before its walk would pass `end` or
// come back to a position it has tried: a step of 0 tries `start` alone,
// and a step of s > 0 (taken as signed: -s < 0 walks downwards) tries the
// positions whose distance from `start` in the walk's direction is below
// that of `end`. Separately, once the walk comes round to a position that
// reads the same bytes as one already tried (positions that differ by a
// multiple of the address space's size do), the search ends as not found
// too: nothing further could match.
[[nodiscard]] ScanResult search_memory(const uint8_t* pattern, std::size_t size, uint64_t start,
                                       uint64_t end, uint64_t step, uint64_t& found);

// The number of non-zero bytes from `address` up to the first zero byte;
// not_found when no byte of the whole address space ends the string.
[[nodiscard]] ScanResult memory_strlen(uint64_t address, uint64_t& length);

// The sum (modulo 2^64) or the exclusive or of `count` numbers of the type,
// bit range and attribute word, at address, address + stride, ...; false at
// the first that cannot be fetched.
[[nodiscard]] bool sum_memory(bool exclusive_or, int type, BitRange bits, uint32_t attrs,
                              uint64_t address, uint64_t count, uint64_t stride, uint64_t& out);

// The number of positions a search from `start` by `step` tries (before any
// bound of the address space's size), by the rule above.
uint64_t search_positions(uint64_t start, uint64_t end, uint64_t step);
