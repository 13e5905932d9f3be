#pragma once
// The attribute word of a field, of the default attributes and of a memory
// reference. attr_signed and attr_be are the two bits numeric access reads.

#include <cstdint>

#include "mem/numbers.h"

// Display modes: exclusive, setting one through a keyword clears the others.
constexpr uint32_t attr_asc = 0x1;
constexpr uint32_t attr_ebc = 0x2;
constexpr uint32_t attr_bin = 0x4;
constexpr uint32_t attr_oct = 0x8;
constexpr uint32_t attr_dec = 0x10;
constexpr uint32_t attr_hex = 0x20;
constexpr uint32_t attr_time = 0x40;
constexpr uint32_t attr_sym = 0x80;
constexpr uint32_t attr_map = 0x100;
constexpr uint32_t attr_display_modes = 0x1ff;
// attr_signed 0x200 and attr_be 0x400 come from mem/numbers.h.
constexpr uint32_t attr_ptr = 0x800;
constexpr uint32_t attr_rel = 0x1000;
constexpr uint32_t attr_mul = 0x2000;
constexpr uint32_t attr_null = 0x8000;
constexpr uint32_t attr_seg = 0x10000;
constexpr uint32_t attr_code = 0x20000;
constexpr uint32_t attr_lj = 0x40000;
constexpr uint32_t attr_glue = 0x80000;
constexpr uint32_t attr_zterm = 0x100000;
constexpr uint32_t attr_suppress = 0x200000;
constexpr uint32_t attr_tag = 0x400000;
constexpr uint32_t attr_valid = 0x800000;
// Pointer alignment code: 0 none, 1 to 6 for 2, 4, 8, 16, 32, 64 bytes.
constexpr uint32_t attr_align_mask = 0xf000000;
constexpr uint32_t attr_align_shift = 24;

constexpr uint32_t align_code(uint32_t flags) {
    return (flags & attr_align_mask) >> attr_align_shift;
}
// The alignment in bytes of a code (1 for code 0).
constexpr uint64_t align_bytes(uint32_t code) {
    return uint64_t{1} << code;
}
constexpr uint32_t with_align_code(uint32_t flags, uint32_t code) {
    return (flags & ~attr_align_mask) | ((code << attr_align_shift) & attr_align_mask);
}
// Sets one display mode, clearing the other eight.
constexpr uint32_t with_display_mode(uint32_t flags, uint32_t mode) {
    return (flags & ~attr_display_modes) | mode;
}

// What a buf field may keep besides its display mode, and a def field at all.
constexpr uint32_t attr_buf_keeps = attr_zterm | attr_suppress | attr_tag | attr_valid;
constexpr uint32_t attr_def_keeps = attr_suppress | attr_tag | attr_valid;

// The starting attribute word of every field and memory reference: hex,
// unsigned, little-endian.
constexpr uint32_t initial_default_flags = attr_hex;
