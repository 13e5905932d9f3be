/* Test memory extension without a complete group: create and read but no
 * delete, create_64 without read_64. Nothing but zvmem_term may be called. */
#include "mem/zvmem_api.h"

int nogroup_terms;
int nogroup_other_calls;

void* zvmem_create(const char* args, uint32_t address, const char** message) {
    (void)args, (void)address, (void)message;
    ++nogroup_other_calls;
    return 0;
}

void* zvmem_create_64(const char* args, uint64_t address, const char** message) {
    (void)args, (void)address, (void)message;
    ++nogroup_other_calls;
    return 0;
}

int zvmem_read(void* handle, uint32_t address, unsigned char* byte) {
    (void)handle, (void)address, (void)byte;
    ++nogroup_other_calls;
    return 0;
}

int zvmem_init(const char** message) {
    (void)message;
    ++nogroup_other_calls;
    return 1;
}

void zvmem_term(void) {
    ++nogroup_terms;
}
