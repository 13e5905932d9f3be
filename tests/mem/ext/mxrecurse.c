/* Test memory extension whose bytes are other memory, read and written
 * through zv's callbacks. The section answers 16 addresses from its own.
 * args: "self" reads its own address again through the 64-bit callback,
 * "self32" through the 32-bit one (both recurse until a callback fails,
 * then answer the depth reached); "alias:ADDR" reads and writes ADDR + i
 * for its byte i. */
#include "mem/zvmem_api.h"

#include <stdlib.h>
#include <string.h>

struct region {
    uint64_t base;
    int mode; /* 0 self, 1 self32, 2 alias */
    uint64_t target;
};

static zvmem_read_cb read32;
static zvmem_write_cb write32;
static zvmem_read_cb_64 read64;
static zvmem_write_cb_64 write64;
static int level;
int recurse_reads;
int recurse_failed_callbacks;
int recurse_deepest;

void zvmem_memacc(zvmem_read_cb read, zvmem_write_cb write) {
    read32 = read;
    write32 = write;
}

void zvmem_memacc_64(zvmem_read_cb_64 read, zvmem_write_cb_64 write) {
    read64 = read;
    write64 = write;
}

void* zvmem_create_64(const char* args, uint64_t address, const char** message) {
    struct region* r = calloc(1, sizeof *r);
    if (!r) {
        *message = "out of memory";
        return 0;
    }
    r->base = address;
    if (strcmp(args, "self") == 0) {
        r->mode = 0;
    } else if (strcmp(args, "self32") == 0) {
        r->mode = 1;
    } else if (strncmp(args, "alias:", 6) == 0) {
        r->mode = 2;
        r->target = strtoull(args + 6, NULL, 0);
    } else {
        *message = "bad recurse arguments";
        free(r);
        return 0;
    }
    return r;
}

int zvmem_read_64(void* handle, uint64_t address, unsigned char* byte) {
    struct region* r = handle;
    int ok;
    if (address - r->base >= 16) return 0;
    ++recurse_reads;
    if (r->mode == 2) return read64(r->target + (address - r->base), byte);
    ++level;
    if (level > recurse_deepest) recurse_deepest = level;
    ok = r->mode == 0 ? read64(address, byte) : read32((uint32_t)address, byte);
    if (!ok) {
        ++recurse_failed_callbacks;
        *byte = (unsigned char)level;
    }
    --level;
    return 1;
}

int zvmem_write_64(void* handle, uint64_t address, int byte) {
    struct region* r = handle;
    if (address - r->base >= 16 || r->mode != 2) return 0;
    return write64(r->target + (address - r->base), byte);
}

void zvmem_delete(void* handle) {
    free(handle);
}
