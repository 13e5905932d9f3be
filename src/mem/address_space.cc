/*
 * Turns an address into a byte by mapping it and then asking the sections in list order until one
 * answers. Single bytes go through fetch_byte and store_byte; bulk reads go through fetch_run,
 * which copies whole spans where it can and falls back to single bytes elsewhere. The list order
 * is therefore the priority, and the rotate methods change it.
 */
#include "mem/address_space.h"

#include "base/process_state.h"
#include "base/settings.h"
#include "mem/mem_extension.h"

#include <cstring>

namespace {
// Consecutive addresses from `address` whose mapped addresses are
// consecutive too, from `mapped` on (at least 1, saturating at 2^64 - 1).
uint64_t mapped_run(uint64_t address, uint64_t mapped) {
    const Settings& s = settings();
    uint64_t masked = address & s.address_mask;
    uint64_t run = s.address_mask - masked; // further addresses before the wrap
    if (s.segoff_mapping) {
        uint64_t offset_left = 0xFFFF - (masked & 0xFFFF);
        uint64_t physical_left = 0xFFFFF - mapped;
        if (offset_left < run) run = offset_left;
        if (physical_left < run) run = physical_left;
    }
    // Adding 1 counts the starting address, except where that would overflow to 0. With seg:off
    // mapping and a full 32-bit mask, 0x1000FFF0 has 0xF offsets left, giving a run of 16.
    return run == ~uint64_t{0} ? run : run + 1;
}

struct ProcessAddressSpace final : AddressSpace {
    // Sections go before the extensions that serve them.
    ProcessAddressSpace() {
        on_process_reset([] { ::address_space().destroy_all(); });
    }
    ~ProcessAddressSpace() override { destroy_all(); }
};
} // namespace

AddressSpace& address_space() {
    // The extension list is made first so that it is destroyed after.
    (void)loaded_extensions();
    static ProcessAddressSpace instance;
    return instance;
}

uint64_t AddressSpace::map_address(uint64_t address) {
    const Settings& s = settings();
    address &= s.address_mask;
    if (s.segoff_mapping) {
        uint64_t segment = (address >> 16) & 0xFFFF;
        uint64_t offset = address & 0xFFFF;
        // Wraps at 1 MiB: FFFF:0010 gives 0xFFFF0 + 0x10 = 0x100000, which becomes 0.
        address = (segment * 16 + offset) & 0xFFFFF;
    }
    return address;
}

bool AddressSpace::fetch_byte(uint64_t address, uint8_t& byte) {
    return fetch_byte_raw(map_address(address), byte);
}

bool AddressSpace::store_byte(uint64_t address, uint8_t byte) {
    return store_byte_raw(map_address(address), byte);
}

bool AddressSpace::fetch_byte_raw(uint64_t address, uint8_t& byte) {
    for (MemSection* s : sections)
        if (s->read_byte(address, byte)) return true;
    return false;
}

bool AddressSpace::store_byte_raw(uint64_t address, uint8_t byte) {
    for (MemSection* s : sections)
        if (s->write_byte(address, byte)) return true;
    return false;
}

ByteSpan AddressSpace::span_at(uint64_t address, std::size_t max) {
    uint64_t mapped = map_address(address);
    uint64_t limit = mapped_run(address, mapped);
    if (max < limit) limit = max;
    if (limit == 0) return {};
    for (MemSection* s : sections) {
        ByteSpan span = s->span_at(mapped, limit);
        if (span.size) return span;
        // Sections before the one that answers bound the run where they
        // start answering.
        limit = s->unanswered_run(mapped, limit);
        // An earlier section may answer this very address without offering a span, so a later
        // section's bytes must not be returned for it.
        if (limit == 0) return {};
    }
    return {};
}

std::size_t AddressSpace::fetch_run(uint64_t address, uint8_t* out, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        ByteSpan span = span_at(address + done, n - done);
        if (span.size) {
            std::memcpy(out + done, span.data, span.size);
            done += span.size;
        } else if (fetch_byte(address + done, out[done])) {
            // Only one byte is taken this way; the next round tries for a span again.
            ++done;
        } else {
            break;
        }
    }
    return done;
}

void AddressSpace::refresh_all() {
    for (MemSection* s : sections) s->refresh();
}

void AddressSpace::rotate_first_to_last() {
    // The section moved to the end now has the lowest priority; an empty list gives null and stays
    // as it is.
    if (ListElement* e = sections.List::pop_head()) sections.append(e);
}

void AddressSpace::rotate_last_to_first() {
    if (ListElement* e = sections.List::pop_tail()) sections.prepend(e);
}

void AddressSpace::destroy_all() {
    sections.clear();
    loaded_extensions().clear();
}
