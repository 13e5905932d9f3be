#pragma once
// The four byte callbacks handed to memory extensions: fetch_byte_raw and
// store_byte_raw of the process-wide address space, failing at once when
// 20 such accesses are already in progress.

#include "mem/zvmem_api.h"

int read_callback_32(uint32_t address, unsigned char* byte);
int write_callback_32(uint32_t address, int byte);
int read_callback_64(uint64_t address, unsigned char* byte);
int write_callback_64(uint64_t address, int byte);
