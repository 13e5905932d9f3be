/*
 * Replaces the global operator new to count each call, with memory from malloc and matching
 * deletes that call free.
 */
#include "alloc_count.h"

#include <cstdlib>
#include <new>

namespace {
uint64_t allocations = 0;
}

uint64_t allocation_count() {
    return allocations;
}

void* operator new(std::size_t n) {
    ++allocations;
    // malloc(0) may return null without having failed, so zero becomes one.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
