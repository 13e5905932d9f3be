/* zvproc.so: the memory of a live process. Argument: proc!PID[@addr]; each
 * range mapped in the process (from /proc/PID/maps) answers at its own
 * address plus addr. Reads go through /proc/PID/mem a page at a time with a
 * small cache that zvmem_refresh drops; writes go to the process at once.
 * Whether the process may be read is the kernel's decision alone. */
#define _FILE_OFFSET_BITS 64
#define _GNU_SOURCE
#include "mem/zvmem_api.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

enum { CACHE_PAGES = 64 };

struct range {
    uint64_t start, end;
};

/* One cached page; `state` is 0 when empty, 1 when read, -1 when the
 * process would not give it. */
struct page {
    uint64_t address;
    int state;
    unsigned char* data;
};

struct proc {
    int pid;
    int mem_fd;
    uint64_t base;
    uint64_t page_size;
    struct range* ranges; /* sorted, from the maps file */
    size_t range_count;
    struct page cache[CACHE_PAGES];
    unsigned char* cache_data;
};

static int parse_pid(const char* text, int* pid) {
    long value = 0;
    if (!*text) return 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9') return 0;
        value = value * 10 + (*p - '0');
        if (value > 0x3FFFFFFF) return 0;
    }
    if (value == 0) return 0;
    *pid = (int)value;
    return 1;
}

/* Reads the maps file; 0 with errno set when it cannot be opened. */
static int load_ranges(struct proc* p) {
    char path[64];
    char line[512];
    FILE* maps;
    struct range* ranges = NULL;
    size_t count = 0, capacity = 0;
    snprintf(path, sizeof path, "/proc/%d/maps", p->pid);
    maps = fopen(path, "re");
    if (!maps) return 0;
    while (fgets(line, sizeof line, maps)) {
        unsigned long long start, end;
        size_t n = strlen(line);
        int whole = n > 0 && line[n - 1] == '\n';
        if (sscanf(line, "%llx-%llx", &start, &end) == 2 && start < end) {
            if (count == capacity) {
                size_t grown_capacity = capacity ? capacity * 2 : 64;
                struct range* grown = realloc(ranges, grown_capacity * sizeof *grown);
                if (!grown) break;
                ranges = grown;
                capacity = grown_capacity;
            }
            ranges[count].start = start;
            ranges[count].end = end;
            ++count;
        }
        /* A long path name: skip the rest of its line. */
        while (!whole && fgets(line, sizeof line, maps)) {
            n = strlen(line);
            whole = n > 0 && line[n - 1] == '\n';
        }
    }
    fclose(maps);
    free(p->ranges);
    p->ranges = ranges;
    p->range_count = count;
    return 1;
}

static int is_mapped(const struct proc* p, uint64_t address) {
    size_t lo = 0, hi = p->range_count;
    while (lo < hi) {
        size_t mid = lo + (hi - lo) / 2;
        if (p->ranges[mid].end <= address)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo < p->range_count && p->ranges[lo].start <= address;
}

static void drop_cache(struct proc* p) {
    for (int i = 0; i < CACHE_PAGES; ++i) p->cache[i].state = 0;
}

static void destroy(struct proc* p) {
    if (!p) return;
    if (p->mem_fd >= 0) close(p->mem_fd);
    free(p->ranges);
    free(p->cache_data);
    free(p);
}

void* zvmem_create_64(const char* args, uint64_t address, const char** message) {
    char path[64];
    struct proc* p;
    int pid;
    if (!args || !*args) {
        *message = "missing process id";
        return NULL;
    }
    if (!parse_pid(args, &pid)) {
        *message = "process id is not a number";
        return NULL;
    }
    p = calloc(1, sizeof *p);
    if (!p) {
        *message = "out of memory";
        return NULL;
    }
    p->pid = pid;
    p->mem_fd = -1;
    p->base = address;
    p->page_size = (uint64_t)sysconf(_SC_PAGESIZE);
    snprintf(path, sizeof path, "/proc/%d/mem", pid);
    p->mem_fd = open(path, O_RDWR | O_CLOEXEC);
    if (p->mem_fd < 0 && (errno == EACCES || errno == EPERM))
        p->mem_fd = open(path, O_RDONLY | O_CLOEXEC);
    if (p->mem_fd < 0 || !load_ranges(p)) {
        int error = errno;
        destroy(p);
        *message = error == ENOENT || error == ESRCH   ? "no such process"
                   : error == EACCES || error == EPERM ? "permission denied"
                                                       : "can't open process memory";
        return NULL;
    }
    p->cache_data = malloc(CACHE_PAGES * p->page_size);
    if (!p->cache_data) {
        destroy(p);
        *message = "out of memory";
        return NULL;
    }
    for (int i = 0; i < CACHE_PAGES; ++i) p->cache[i].data = p->cache_data + i * p->page_size;
    drop_cache(p);
    return p;
}

static struct page* page_of(struct proc* p, uint64_t page_address) {
    struct page* page = &p->cache[(page_address / p->page_size) % CACHE_PAGES];
    if (page->state == 0 || page->address != page_address) {
        ssize_t n;
        do n = pread(p->mem_fd, page->data, p->page_size, (off_t)page_address);
        while (n < 0 && errno == EINTR);
        page->address = page_address;
        page->state = n == (ssize_t)p->page_size ? 1 : -1;
    }
    return page;
}

int zvmem_read_64(void* handle, uint64_t address, unsigned char* byte) {
    struct proc* p = handle;
    uint64_t at = address - p->base;
    uint64_t page_address = at & ~(p->page_size - 1);
    struct page* page;
    if (!is_mapped(p, at)) return 0;
    page = page_of(p, page_address);
    if (page->state != 1) return 0;
    *byte = page->data[at - page_address];
    return 1;
}

int zvmem_write_64(void* handle, uint64_t address, int byte) {
    struct proc* p = handle;
    uint64_t at = address - p->base;
    uint64_t page_address = at & ~(p->page_size - 1);
    unsigned char value = (unsigned char)byte;
    struct page* page = &p->cache[(page_address / p->page_size) % CACHE_PAGES];
    ssize_t n;
    if (!is_mapped(p, at)) return 0;
    do n = pwrite(p->mem_fd, &value, 1, (off_t)at);
    while (n < 0 && errno == EINTR);
    if (n != 1) return 0;
    if (page->state == 1 && page->address == page_address) page->data[at - page_address] = value;
    return 1;
}

/* The process may have mapped or unmapped memory since: the ranges are read
 * again too. A process that has gone keeps its old ranges, which no longer
 * read. */
void zvmem_refresh(void* handle) {
    struct proc* p = handle;
    drop_cache(p);
    load_ranges(p);
}

void zvmem_delete(void* handle) {
    destroy(handle);
}
