#pragma once
/* The entry points of a memory extension library (zv<name>.so), looked up
 * by these exact, undecorated names. A handle is the library's own pointer
 * for one section; int results are success flags (non-zero for success);
 * a byte travels as an int holding 0 to 255. A message slot receives a
 * pointer to text that the library keeps valid. Readable as C. */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The callbacks handed to zvmem_memacc / zvmem_memacc_64: byte reads and
 * writes through the whole address space, nested at most 20 deep. */
typedef int (*zvmem_read_cb)(uint32_t address, unsigned char* byte);
typedef int (*zvmem_write_cb)(uint32_t address, int byte);
typedef int (*zvmem_read_cb_64)(uint64_t address, unsigned char* byte);
typedef int (*zvmem_write_cb_64)(uint64_t address, int byte);

typedef int (*zvmem_init_fn)(const char** message);
typedef void (*zvmem_memacc_fn)(zvmem_read_cb read, zvmem_write_cb write);
typedef void (*zvmem_memacc_64_fn)(zvmem_read_cb_64 read, zvmem_write_cb_64 write);
typedef void* (*zvmem_create_fn)(const char* args, uint32_t address, const char** message);
typedef void* (*zvmem_create_64_fn)(const char* args, uint64_t address, const char** message);
typedef int (*zvmem_read_fn)(void* handle, uint32_t address, unsigned char* byte);
typedef int (*zvmem_read_64_fn)(void* handle, uint64_t address, unsigned char* byte);
typedef int (*zvmem_write_fn)(void* handle, uint32_t address, int byte);
typedef int (*zvmem_write_64_fn)(void* handle, uint64_t address, int byte);
typedef void (*zvmem_refresh_fn)(void* handle);
typedef int (*zvmem_flush_fn)(void* handle);
typedef int (*zvmem_options_fn)(void* handle, const char* text, const char** message);
typedef void (*zvmem_delete_fn)(void* handle);
typedef void (*zvmem_term_fn)(void);

#ifdef __cplusplus
}
#endif
