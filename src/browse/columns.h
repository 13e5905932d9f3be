#pragma once
// The column prefixes of data lines (address, offset, length, index), each
// written only when its setting is on and followed by " : ", and the
// address of a data panel's title.

#include <cstdint>

#include "render/text_out.h"

void put_address(TextOut& out, uint64_t address);
void put_offset(TextOut& out, uint64_t offset);
void put_length(TextOut& out, uint64_t length);
void put_index(TextOut& out, uint32_t index);
// Symbol+offset when symbolic addresses are on and a symbol is found, else
// the address in hex; never followed by a separator.
void put_title_address(TextOut& out, uint64_t address);

// The number of digits of the binary, octal, decimal and hexadecimal index
// columns, which follow max_lines.
struct IndexFormats {
    int binary_bits;
    int octal_digits;
    int decimal_digits;
    int hex_digits;
};
IndexFormats index_formats_for(uint32_t max_lines);
// Recomputes the formats after max_lines changed (put_index also notices a
// change by itself).
void update_index_formats();
