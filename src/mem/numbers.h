#pragma once
// Numbers of 1 to 8 bytes in memory, assembled from and taken apart into the
// bytes of the process-wide address space. A type is a code 0..7 (n8..n64,
// width = code + 1); of the attribute word only attr_signed and attr_be
// matter here. A number is readable only when every one of its bytes is.

#include "mem/bit_range.h"

#include <cstdint>

constexpr uint32_t attr_signed = 0x200;
constexpr uint32_t attr_be = 0x400;

constexpr int number_type_max = 7;
constexpr uint32_t number_width(int type) {
    return uint32_t(type) + 1;
}

// The number at `address` in its byte order; sign-extended when signed.
[[nodiscard]] bool fetch_number(int type, uint32_t attrs, uint64_t address, uint64_t& value);
// fetch_number, then the bit range extracted (signed or unsigned).
[[nodiscard]] bool fetch_bits(int type, BitRange bits, uint32_t attrs, uint64_t address,
                              uint64_t& value);
// The low width * 8 bits of `value`, least significant byte first. A failed
// store leaves the bytes already stored in place.
[[nodiscard]] bool store_number(int type, uint32_t attrs, uint64_t address, uint64_t value);
// `value`, cut to the range, written into the bit range of the number at
// `address`; nothing is written when the current number cannot be read.
[[nodiscard]] bool store_bits(int type, BitRange bits, uint32_t attrs, uint64_t address,
                              uint64_t value);
