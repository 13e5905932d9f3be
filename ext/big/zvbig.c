/* zvbig.so: a file served on demand, for images larger than memory.
 * Argument: big!PATH[@addr]; the file's byte 0 is at addr. Blocks are read
 * with pread when first touched and kept in an LRU cache of bounded size;
 * writes stay in memory until zvmem_flush writes the changed bytes in place
 * and syncs the file. */
#define _FILE_OFFSET_BITS 64
#define _GNU_SOURCE
#include "mem/zvmem_api.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

/* Blocks are 64 KiB, and 256 of them bound the cached data at 16 MiB. The block size must stay a
   power of two, because offsets are split into block and position by shift and mask. */
enum { BLOCK_SHIFT = 16, BLOCK_SIZE = 1 << BLOCK_SHIFT, DEFAULT_BLOCKS = 256 };
enum { NO_SLOT = -1 };

/* One cached block of the file; `valid` is how many of its bytes the file
 * had when it was read (fewer at the end of the file or after it shrank). */
struct slot {
    uint64_t block;
    int valid;
    /* Links are indexes into the slots array, with NO_SLOT ending a chain. prev and next order
       slots by use; hash_next chains those in one bucket. */
    int prev, next, hash_next;
    unsigned char* data;
};

/* Bytes written since the last flush, one block at a time. */
struct dirty {
    /* Only bytes whose mask bit is set hold a value; the rest of data is zero filler and must not
       reach a reader or the file. */
    uint64_t block;
    unsigned char data[BLOCK_SIZE];
    unsigned char mask[BLOCK_SIZE / 8];
};

/* Two separate stores sit behind one handle: slots mirror the file and may be evicted or dropped
   at will, while dirty blocks hold the only copy of unsaved writes. Reads consult the dirty blocks
   first, so a write never has to touch the cache. */
struct big {
    int fd;
    int writable;
    uint64_t base;
    uint64_t size;
    struct slot* slots;
    int capacity, used;
    int lru_head, lru_tail; /* head: most recently used */
    int* buckets;
    int bucket_count;
    int last;             /* the slot of the previous read, checked first */
    struct dirty** dirty; /* sorted by block */
    size_t dirty_count, dirty_capacity;
};

/* The shift leaves 24 bits, so the int cannot be negative. The mask works only while bucket_count
   is a power of two: with 512 buckets, block 1 gives 0x9E3779 & 511 = 377. */
static int hash_of(const struct big* b, uint64_t block) {
    return (int)((block * 0x9E3779B97F4A7C15ull) >> 40) & (b->bucket_count - 1);
}

static void lru_unlink(struct big* b, int i) {
    struct slot* s = &b->slots[i];
    if (s->prev != NO_SLOT)
        b->slots[s->prev].next = s->next;
    else
        b->lru_head = s->next;
    if (s->next != NO_SLOT)
        b->slots[s->next].prev = s->prev;
    else
        b->lru_tail = s->prev;
    s->prev = s->next = NO_SLOT;
}

static void lru_push_front(struct big* b, int i) {
    struct slot* s = &b->slots[i];
    s->prev = NO_SLOT;
    s->next = b->lru_head;
    if (b->lru_head != NO_SLOT) b->slots[b->lru_head].prev = i;
    b->lru_head = i;
    if (b->lru_tail == NO_SLOT) b->lru_tail = i;
}

/* The slot must still be in its chain and still carry its old block number, since that number
   selects the bucket; call this before reusing the slot. */
static void hash_remove(struct big* b, int i) {
    int* link = &b->buckets[hash_of(b, b->slots[i].block)];
    while (*link != i) link = &b->slots[*link].hash_next;
    *link = b->slots[i].hash_next;
}

/* Also sets up a new handle: zeroed memory would read as slot 0, so buckets and list ends must be
   set to NO_SLOT before the first lookup. Dirty blocks are left alone. */
static void drop_cache(struct big* b) {
    for (int i = 0; i < b->bucket_count; ++i) b->buckets[i] = NO_SLOT;
    for (int i = 0; i < b->used; ++i) free(b->slots[i].data);
    b->used = 0;
    b->lru_head = b->lru_tail = b->last = NO_SLOT;
}

/* Loops because pread may return less than asked. End of file and a read error both end the loop,
   and valid then marks where the usable bytes stop. */
static int read_block(struct big* b, struct slot* s) {
    size_t got = 0;
    off_t offset = (off_t)(s->block << BLOCK_SHIFT);
    while (got < BLOCK_SIZE) {
        ssize_t n = pread(b->fd, s->data + got, BLOCK_SIZE - got, offset + (off_t)got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += (size_t)n;
    }
    s->valid = (int)got;
    return 1;
}

/* The cached slot of a block, read on a miss; NO_SLOT when out of memory. */
static int find_block(struct big* b, uint64_t block) {
    int h = hash_of(b, block);
    int i;
    for (i = b->buckets[h]; i != NO_SLOT; i = b->slots[i].hash_next)
        if (b->slots[i].block == block) break;
    if (i == NO_SLOT) {
        if (b->used < b->capacity) {
            unsigned char* data = malloc(BLOCK_SIZE);
            if (!data) return NO_SLOT;
            i = b->used++;
            b->slots[i].data = data;
            b->slots[i].prev = b->slots[i].next = NO_SLOT;
        } else {
            /* With all slots taken, the least recently used one is recycled along with its buffer.
               Nothing needs writing back, as unsaved bytes are never kept in slots. */
            i = b->lru_tail;
            lru_unlink(b, i);
            hash_remove(b, i);
        }
        b->slots[i].block = block;
        read_block(b, &b->slots[i]);
        b->slots[i].hash_next = b->buckets[h];
        b->buckets[h] = i;
        lru_push_front(b, i);
    } else if (b->lru_head != i) {
        lru_unlink(b, i);
        lru_push_front(b, i);
    }
    b->last = i;
    return i;
}

/* Lower bound: the index of the first dirty block not below the wanted one, which is also where it
   would be inserted. With blocks 2, 5 and 9, searching for 7 gives 2. */
static size_t dirty_search(const struct big* b, uint64_t block) {
    size_t lo = 0, hi = b->dirty_count;
    while (lo < hi) {
        size_t mid = lo + (hi - lo) / 2;
        if (b->dirty[mid]->block < block)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

static struct dirty* dirty_find(const struct big* b, uint64_t block) {
    size_t at = dirty_search(b, block);
    return at < b->dirty_count && b->dirty[at]->block == block ? b->dirty[at] : NULL;
}

/* Finds or inserts the dirty block, keeping the array sorted for the binary search. If either
   allocation fails, the existing entries and their count are unchanged. */
static struct dirty* dirty_get(struct big* b, uint64_t block) {
    size_t at = dirty_search(b, block);
    struct dirty* d;
    if (at < b->dirty_count && b->dirty[at]->block == block) return b->dirty[at];
    if (b->dirty_count == b->dirty_capacity) {
        size_t capacity = b->dirty_capacity ? b->dirty_capacity * 2 : 8;
        struct dirty** grown = realloc(b->dirty, capacity * sizeof *grown);
        if (!grown) return NULL;
        b->dirty = grown;
        b->dirty_capacity = capacity;
    }
    /* Zeroed memory gives an empty mask, so the new block overrides no byte yet. */
    d = calloc(1, sizeof *d);
    if (!d) return NULL;
    d->block = block;
    memmove(b->dirty + at + 1, b->dirty + at, (b->dirty_count - at) * sizeof *b->dirty);
    b->dirty[at] = d;
    ++b->dirty_count;
    return d;
}

static void dirty_clear(struct big* b) {
    for (size_t i = 0; i < b->dirty_count; ++i) free(b->dirty[i]);
    b->dirty_count = 0;
}

/* Leaves the caller's size untouched on failure. Seeking moves the descriptor's position, which is
   harmless here because all reads and writes pass explicit offsets. */
static int file_size(int fd, uint64_t* size) {
    struct stat st;
    off_t end;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        *size = (uint64_t)st.st_size;
        return 1;
    }
    /* Block devices tell their size only by seeking. */
    end = lseek(fd, 0, SEEK_END);
    if (end < 0) return 0;
    *size = (uint64_t)end;
    return 1;
}

static void destroy(struct big* b) {
    if (!b) return;
    if (b->slots) drop_cache(b);
    dirty_clear(b);
    free(b->dirty);
    free(b->slots);
    free(b->buckets);
    if (b->fd >= 0) close(b->fd);
    free(b);
}

void* zvmem_create_64(const char* args, uint64_t address, const char** message) {
    struct big* b;
    struct stat st;
    if (!args || !*args) {
        *message = "missing file name";
        return NULL;
    }
    b = calloc(1, sizeof *b);
    if (!b) {
        *message = "out of memory";
        return NULL;
    }
    /* Non-blocking, so that a FIFO named by mistake cannot hang the open. */
    b->fd = open(args, O_RDWR | O_CLOEXEC | O_NONBLOCK);
    /* Recorded before the read-only retry, so a descriptor from that retry leaves the handle
       marked unwritable. */
    b->writable = b->fd >= 0;
    if (b->fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM))
        b->fd = open(args, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (b->fd < 0 || fstat(b->fd, &st) != 0) {
        destroy(b);
        *message = "can't open file";
        return NULL;
    }
    if (!S_ISREG(st.st_mode) && !S_ISBLK(st.st_mode)) {
        destroy(b);
        *message = "not a file or block device";
        return NULL;
    }
    if (!file_size(b->fd, &b->size)) {
        destroy(b);
        *message = "file size unknown";
        return NULL;
    }
    b->base = address;
    b->capacity = DEFAULT_BLOCKS;
    /* Must be a power of two for hash_of; twice the slot count keeps the chains short. */
    b->bucket_count = 2 * DEFAULT_BLOCKS;
    b->slots = calloc((size_t)b->capacity, sizeof *b->slots);
    b->buckets = malloc((size_t)b->bucket_count * sizeof *b->buckets);
    if (!b->slots || !b->buckets) {
        destroy(b);
        *message = "out of memory";
        return NULL;
    }
    drop_cache(b);
    return b;
}

int zvmem_read_64(void* handle, uint64_t address, unsigned char* byte) {
    struct big* b = handle;
    /* An address below base wraps to a huge unsigned offset, so the single size check rejects both
       ends. With base 0x1000, address 0xfff gives 2^64 - 1. */
    uint64_t offset = address - b->base;
    uint64_t block = offset >> BLOCK_SHIFT;
    int within = (int)(offset & (BLOCK_SIZE - 1));
    int i;
    if (offset >= b->size) return 0;
    if (b->dirty_count) {
        struct dirty* d = dirty_find(b, block);
        /* One mask bit per byte: offset 0x12345 is block 1, position 0x2345, so mask byte 0x468,
           bit 5. */
        if (d && d->mask[within >> 3] & (1u << (within & 7))) {
            *byte = d->data[within];
            return 1;
        }
    }
    /* The shortcut may skip the LRU update because find_block has already put the last slot at the
       head. */
    i = b->last != NO_SLOT && b->slots[b->last].block == block ? b->last : find_block(b, block);
    if (i == NO_SLOT || within >= b->slots[i].valid) return 0;
    *byte = b->slots[i].data[within];
    return 1;
}

/* Records the byte without reading its block from the file. Writes outside the current size are
   refused, so the image cannot grow this way. */
int zvmem_write_64(void* handle, uint64_t address, int byte) {
    struct big* b = handle;
    uint64_t offset = address - b->base;
    int within = (int)(offset & (BLOCK_SIZE - 1));
    struct dirty* d;
    if (offset >= b->size || !b->writable) return 0;
    d = dirty_get(b, offset >> BLOCK_SHIFT);
    if (!d) return 0;
    d->data[within] = (unsigned char)byte;
    d->mask[within >> 3] |= (unsigned char)(1u << (within & 7));
    return 1;
}

/* Makes later reads fetch the file's current contents. Unsaved writes survive and still take
   precedence; if the size cannot be found, the old one stays. */
void zvmem_refresh(void* handle) {
    struct big* b = handle;
    uint64_t size;
    drop_cache(b);
    if (file_size(b->fd, &size)) b->size = size;
}

/* Continues after partial writes. A return of zero counts as failure, which keeps the loop from
   spinning without progress. */
static int write_all(int fd, const unsigned char* data, size_t length, off_t offset) {
    while (length) {
        ssize_t n = pwrite(fd, data, length, offset);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 0;
        data += n;
        length -= (size_t)n;
        offset += n;
    }
    return 1;
}

static int is_set(const struct dirty* d, int i) {
    return d->mask[i >> 3] & (1u << (i & 7));
}

/* Writes only the changed bytes, in runs; on any failure every change is
 * kept so that the next save tries them all again. */
int zvmem_flush(void* handle) {
    struct big* b = handle;
    for (size_t k = 0; k < b->dirty_count; ++k) {
        const struct dirty* d = b->dirty[k];
        off_t start = (off_t)(d->block << BLOCK_SHIFT);
        for (int i = 0; i < BLOCK_SIZE;) {
            int end;
            if (!is_set(d, i)) {
                ++i;
                continue;
            }
            /* Extends the run to the first unchanged byte or the block's end. Changed bytes 3, 4,
               5 and 9 become two writes, of three bytes and one, so bytes never written here are
               not overwritten with filler. */
            for (end = i; end < BLOCK_SIZE && is_set(d, end);) ++end;
            if (!write_all(b->fd, d->data + i, (size_t)(end - i), start + i)) return 0;
            i = end;
        }
    }
    /* Changes are forgotten only after the sync succeeds. The cache must go too, since its blocks
       may still hold the bytes from before the write. */
    if (fsync(b->fd) != 0) return 0;
    dirty_clear(b);
    drop_cache(b);
    return 1;
}

/* Does not flush: writes made since the last successful zvmem_flush are discarded. */
void zvmem_delete(void* handle) {
    destroy(handle);
}
