#pragma once
// Showing a number on the status line in a base the user picks, the choice
// remembered for the whole run; and the address text of command messages.

#include <cstdint>
#include <string>

enum class ShowAsForm { sbinary, ubinary, octal, decimal, hex, symbolic };

// The form the next show_as question starts on ("decimal" at first).
ShowAsForm& remembered_show_as();

// `label`, a space and `value` written in `form`.
std::string show_as_text(ShowAsForm form, const char* label, uint64_t value);

// Asks "show as: " and shows the value; 0 with "aborted" on Esc.
int show_as(const char* label, uint64_t value);

// "0x" and the address in Settings.address_bits hex digits.
std::string address_text(uint64_t address);
