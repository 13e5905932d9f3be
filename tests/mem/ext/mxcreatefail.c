/* Test memory extension whose create fails with a message naming the
 * arguments. */
#include "mem/zvmem_api.h"

#include <stdio.h>

int createfail_deletes;
static char text[160];

void* zvmem_create_64(const char* args, uint64_t address, const char** message) {
    (void)address;
    snprintf(text, sizeof text, "no such device: %s", args);
    *message = text;
    return 0;
}

int zvmem_read_64(void* handle, uint64_t address, unsigned char* byte) {
    (void)handle, (void)address, (void)byte;
    return 0;
}

void zvmem_delete(void* handle) {
    (void)handle;
    ++createfail_deletes;
}
