/*
 * Bulk-read defaults that promise nothing, leaving read_byte to decide each address.
 */
#include "mem/mem_section.h"

ByteSpan MemSection::span_at(uint64_t, uint64_t) const {
    return {};
}

uint64_t MemSection::unanswered_run(uint64_t, uint64_t) const {
    return 0;
}
