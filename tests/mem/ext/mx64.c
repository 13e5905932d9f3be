/* Test memory extension with the 64-bit group and every optional entry
 * point. args "N" gives N bytes at the section's address (byte i initially
 * i & 0xff; N at most 0x1000000). Each call is logged; options
 * "failflush" and "okflush" choose what zvmem_flush answers. The 32-bit
 * create and read only count: zv must prefer the 64-bit ones. */
#include "mem/zvmem_api.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* State of one section: allocated by zvmem_create_64, handed back as the handle in later calls and
   released by zvmem_delete. */
struct region {
    uint64_t base;
    uint64_t size;
    int fail_flush;
    unsigned char* bytes;
};

/* One log for the whole library, shared by its sections. Entries add up until mx64_log_clear
   empties it. */
static char log_text[4096];
/* Stays 0 as long as the 64-bit entry points are used. */
int mx64_calls_32;
int mx64_terms;
int mx64_deletes;
zvmem_read_cb mx64_read_cb;
zvmem_read_cb_64 mx64_read_cb_64;

static void note(const char* what) {
    size_t n = strlen(log_text);
    /* The size passed is the room left, so a full log cuts the entry short instead of writing past
       the end. */
    snprintf(log_text + n, sizeof log_text - n, "%s;", what);
}

/* Returns the live buffer, so text obtained earlier changes with the next logged call. */
const char* mx64_log(void) {
    return log_text;
}
void mx64_log_clear(void) {
    log_text[0] = '\0';
}

int zvmem_init(const char** message) {
    (void)message;
    note("init");
    return 1;
}

void zvmem_memacc(zvmem_read_cb read, zvmem_write_cb write) {
    (void)write;
    mx64_read_cb = read;
    note("memacc");
}

void zvmem_memacc_64(zvmem_read_cb_64 read, zvmem_write_cb_64 write) {
    (void)write;
    mx64_read_cb_64 = read;
    note("memacc_64");
}

void* zvmem_create_64(const char* args, uint64_t address, const char** message) {
    char line[128];
    char* end;
    /* Base 0 accepts decimal, 0x and octal. Empty args leave end at the terminator and give a
       section of 0 bytes, while "16k" is refused because of the k. */
    unsigned long long size = strtoull(args, &end, 0);
    struct region* r;
    /* strtoull takes "-1" as the largest value: a sign is refused first. */
    if (strchr(args, '-') || *end || size > 0x1000000) {
        *message = "bad size";
        return NULL;
    }
    /* Zeroed memory also means that zvmem_flush succeeds until an option says otherwise. */
    r = calloc(1, sizeof *r);
    /* The extra byte keeps the request above zero, since calloc may return null for an empty one
       and that would look like lack of memory. */
    if (r) r->bytes = calloc(size + 1, 1);
    if (!r || !r->bytes) {
        free(r);
        *message = "out of memory";
        return NULL;
    }
    r->base = address;
    r->size = size;
    for (uint64_t i = 0; i < r->size; ++i) r->bytes[i] = (unsigned char)i;
    /* Args "16" at 0x1000 are logged as "create_64(16,0x1000);". */
    snprintf(line, sizeof line, "create_64(%s,0x%llx)", args, (unsigned long long)address);
    note(line);
    return r;
}

void* zvmem_create(const char* args, uint32_t address, const char** message) {
    (void)args, (void)address, (void)message;
    ++mx64_calls_32;
    return NULL;
}

int zvmem_read(void* handle, uint32_t address, unsigned char* byte) {
    (void)handle, (void)address, (void)byte;
    ++mx64_calls_32;
    return 0;
}

int zvmem_read_64(void* handle, uint64_t address, unsigned char* byte) {
    struct region* r = handle;
    /* An address below the base wraps to a huge unsigned value, so one comparison covers both
       ends. With base 0x1000 and size 16, 0x100F gives 15 and passes, while 0xFFF fails. */
    if (address - r->base >= r->size) return 0;
    *byte = r->bytes[address - r->base];
    return 1;
}

int zvmem_write(void* handle, uint32_t address, int byte) {
    (void)handle, (void)address, (void)byte;
    ++mx64_calls_32;
    return 0;
}

int zvmem_write_64(void* handle, uint64_t address, int byte) {
    struct region* r = handle;
    if (address - r->base >= r->size) return 0;
    r->bytes[address - r->base] = (unsigned char)byte;
    return 1;
}

void zvmem_refresh(void* handle) {
    struct region* r = handle;
    /* Makes a refresh visible in the data. An empty section has no first byte to change. */
    if (r->size) ++r->bytes[0];
    note("refresh");
}

int zvmem_flush(void* handle) {
    struct region* r = handle;
    note(r->fail_flush ? "flush(fail)" : "flush");
    return !r->fail_flush;
}

int zvmem_options(void* handle, const char* text, const char** message) {
    struct region* r = handle;
    if (strcmp(text, "failflush") == 0 || strcmp(text, "okflush") == 0) {
        /* Only the two accepted texts get here, so the first letter tells them apart. */
        r->fail_flush = text[0] == 'f';
        return 1;
    }
    *message = "unknown option";
    return 0;
}

void zvmem_delete(void* handle) {
    struct region* r = handle;
    char line[64];
    /* The base has to be read before the region is freed. */
    snprintf(line, sizeof line, "delete(0x%llx)", (unsigned long long)r->base);
    note(line);
    ++mx64_deletes;
    free(r->bytes);
    free(r);
}

void zvmem_term(void) {
    ++mx64_terms;
    note("term");
}
