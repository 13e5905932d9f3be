#pragma once
// The binary interface between zv and a disassembler library zv<name>.so:
// the callbacks zv hands to the library and the entry points it looks up.
// Entry points are plain C symbols; int results are non-zero for success.

#include <cstdint>

extern "C" {

// One byte of the address space; 1 when read, 0 when no memory answers.
using ZvdisRead32 = int (*)(uint32_t address, uint8_t* byte);
using ZvdisRead64 = int (*)(uint64_t address, uint8_t* byte);
// The symbol at or below an address, within the display limit: the name
// into `name` (which must hold zvdis_name_size bytes) and the offset from it.
using ZvdisSymbol32 = int (*)(uint32_t address, char* name, uint32_t* offset);
using ZvdisSymbol64 = int (*)(uint64_t address, char* name, uint64_t* offset);

using ZvdisInit32 = void (*)(ZvdisRead32 read, ZvdisSymbol32 symbol, void* context);
using ZvdisInit64 = void (*)(ZvdisRead64 read, ZvdisSymbol64 symbol, void* context);
// Writes one line of at most zvdis_text_max characters, NUL-terminated and
// without a newline; success with a length of 0 means nothing decodes here.
using ZvdisDisassemble32 = int (*)(uint32_t address, uint32_t* length, char* text);
using ZvdisDisassemble64 = int (*)(uint64_t address, uint64_t* length, char* text);
using ZvdisReference32 = int (*)(uint32_t address, uint32_t* target);
using ZvdisReference64 = int (*)(uint64_t address, uint64_t* target);
// On failure the library may point *message at a text of its own.
using ZvdisOptions = int (*)(const char* text, const char** message);
using ZvdisTerm = void (*)();

} // extern "C"

// Room for any symbol name zv hands out, terminator included.
inline constexpr unsigned zvdis_name_size = 128;
// The longest instruction text zv keeps.
inline constexpr unsigned zvdis_text_max = 200;
