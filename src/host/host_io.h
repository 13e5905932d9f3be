#pragma once
// Whole transfers over a file descriptor: a read() or write() may move fewer
// bytes than asked, or be interrupted by a signal, and both go on.

#include <cstdint>

// False at end of file before all `n` bytes are in, or on an error.
[[nodiscard]] bool read_fully(int fd, void* out, uint64_t n);
// False on an error, or when the descriptor takes no more bytes.
[[nodiscard]] bool write_fully(int fd, const void* data, uint64_t n);
