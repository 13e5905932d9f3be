/* Test memory extension with only the 32-bit group: args "N" gives N bytes
 * at the section's address, byte i initially i & 0xff; N is at most
 * 0x1000000. */
#include "mem/zvmem_api.h"

#include <stdlib.h>
#include <string.h>

struct region {
    uint32_t base;
    uint32_t size;
    unsigned char* bytes;
};

int mx32_reads;
uint32_t mx32_created_at;

void* zvmem_create(const char* args, uint32_t address, const char** message) {
    char* end;
    unsigned long long size = strtoull(args, &end, 0);
    struct region* r;
    /* strtoull takes "-1" as the largest value: a sign is refused first. */
    if (strchr(args, '-') || *end || size > 0x1000000) {
        *message = "bad size";
        return NULL;
    }
    r = calloc(1, sizeof *r);
    if (r) r->bytes = calloc(size + 1, 1);
    if (!r || !r->bytes) {
        free(r);
        *message = "out of memory";
        return NULL;
    }
    r->base = address;
    r->size = (uint32_t)size;
    for (uint32_t i = 0; i < r->size; ++i) r->bytes[i] = (unsigned char)i;
    mx32_created_at = address;
    return r;
}

int zvmem_read(void* handle, uint32_t address, unsigned char* byte) {
    struct region* r = handle;
    ++mx32_reads;
    if (address - r->base >= r->size) return 0;
    *byte = r->bytes[address - r->base];
    return 1;
}

int zvmem_write(void* handle, uint32_t address, int byte) {
    struct region* r = handle;
    if (address - r->base >= r->size) return 0;
    r->bytes[address - r->base] = (unsigned char)byte;
    return 1;
}

void zvmem_delete(void* handle) {
    struct region* r = handle;
    free(r->bytes);
    free(r);
}
