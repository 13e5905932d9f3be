/* Test memory extension whose zvmem_init succeeds but stores a message:
 * the extension is still unusable. */
#include "mem/zvmem_api.h"

int initwarn_terms;
/* Counted apart from create, read and delete, so that handing over callbacks can be told from
   using a section. */
int initwarn_memaccs;
int initwarn_other_calls;

int zvmem_init(const char** message) {
    *message = "licence expired";
    /* The result alone says success. A caller has to look at the message as well to notice the
       refusal. */
    return 1;
}

void zvmem_memacc_64(zvmem_read_cb_64 read, zvmem_write_cb_64 write) {
    (void)read, (void)write;
    ++initwarn_memaccs;
}

void* zvmem_create_64(const char* args, uint64_t address, const char** message) {
    (void)args, (void)address, (void)message;
    ++initwarn_other_calls;
    return 0;
}

int zvmem_read_64(void* handle, uint64_t address, unsigned char* byte) {
    (void)handle, (void)address, (void)byte;
    ++initwarn_other_calls;
    return 0;
}

void zvmem_delete(void* handle) {
    (void)handle;
    ++initwarn_other_calls;
}

void zvmem_term(void) {
    ++initwarn_terms;
}
