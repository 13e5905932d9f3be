#pragma once
// Numbers read from text and written in zv's fixed forms: exactly as many
// digits as the bit width calls for, with 0x, 0o and 0b prefixes.
// The format_ functions write into the caller's buffer and return the
// position after the last character; they do not terminate the text.

#include <cstdint>

uint64_t read_number(const char* text);
uint64_t read_binary_digits(const char* text);
uint64_t read_octal_digits(const char* text);
uint64_t read_decimal_digits(const char* text);
uint64_t read_hex_digits(const char* text);
// 0 to 15 for 0-9, a-f, A-F; -1 for any other character.
int hex_digit_value(char c);

char* format_binary(char* out, uint64_t value, unsigned bits);
char* format_octal(char* out, uint64_t value, unsigned bits);
char* format_hex(char* out, uint64_t value, unsigned bits);
char* format_decimal(char* out, uint64_t value);
char* format_hex_short(char* out, uint64_t value);
