#pragma once
// The commands on a range of bytes of the address space: new contents,
// copy to a file or the memory clipboard, paste, edit with an external
// command, zero. Bytes are read and stored one by one, so a refusal
// part-way leaves the earlier bytes stored. Each returns 1 when it
// completed; its messages are its only other output.

#include <cstdint>
#include <ctime>
#include <optional>
#include <vector>

// The most bytes one command moves (4 MiB).
inline constexpr uint64_t byte_range_max = 0x400000;

int enter_new_bytes(uint64_t address, uint64_t count, bool zero_terminate);
int copy_bytes(uint64_t address, uint64_t count);
int paste_bytes(uint64_t address, uint64_t count);
int edit_bytes_externally(uint64_t address, uint64_t count);
int zero_bytes(uint64_t address, uint64_t count);

// The bytes last copied to an empty file name; absent until then.
std::optional<std::vector<uint8_t>>& memory_clipboard();
void release_memory_clipboard();

// The wall clock of the progress messages, in seconds (tests replace it).
using ProgressClock = std::time_t (*)();
ProgressClock& progress_clock();
