/* Test memory extension whose zvmem_init fails with a message. */
#include "mem/zvmem_api.h"

int initfail_terms;
/* Counts the calls other than init and term, so a value above 0 shows that the extension was used
   despite the failure. */
int initfail_other_calls;

int zvmem_init(const char** message) {
    *message = "device not ready";
    /* The message is a string literal, so it stays readable after the return while the library is
       loaded. */
    return 0;
}

void zvmem_memacc_64(zvmem_read_cb_64 read, zvmem_write_cb_64 write) {
    (void)read, (void)write;
    ++initfail_other_calls;
}

void* zvmem_create_64(const char* args, uint64_t address, const char** message) {
    (void)args, (void)address, (void)message;
    ++initfail_other_calls;
    return 0;
}

int zvmem_read_64(void* handle, uint64_t address, unsigned char* byte) {
    (void)handle, (void)address, (void)byte;
    ++initfail_other_calls;
    return 0;
}

void zvmem_delete(void* handle) {
    (void)handle;
    ++initfail_other_calls;
}

void zvmem_term(void) {
    ++initfail_terms;
}
