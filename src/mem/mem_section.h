#pragma once
// A memory section answers for some range of 64-bit addresses of the
// address space: a file loaded whole, or a region supplied by a memory
// extension library.

#include "base/list.h"
#include "base/shared_str.h"

#include <cstddef>
#include <cstdint>

// A run of bytes in contiguous storage: data[0 .. size-1]; size 0 when none.
struct ByteSpan {
    const uint8_t* data = nullptr;
    std::size_t size = 0;
};

class MemSection : public ListElement {
  public:
    // The message of a failed construction; nullptr when usable.
    virtual const char* error_message() const = 0;
    virtual const char* name() const = 0;
    virtual void refresh() = 0;
    // False when the section does not answer for the address.
    [[nodiscard]] virtual bool read_byte(uint64_t address, uint8_t& byte) = 0;
    // False when the section does not cover the address or refuses the byte;
    // an accepted byte marks the section modified.
    [[nodiscard]] virtual bool write_byte(uint64_t address, uint8_t byte) = 0;
    virtual bool is_modified() const = 0;
    // Writes the changes back; clears the modified mark on success.
    [[nodiscard]] virtual bool save() = 0;
    [[nodiscard]] virtual bool set_options(const char* text, SharedStr& message) = 0;

    // Bulk reads. The bytes this section holds in contiguous storage for
    // `address` onwards, at most `max`: they are exactly what read_byte
    // would give for address, address + 1, ... (no wrap past 2^64). Size 0
    // when the section does not cover `address` or keeps no storage.
    virtual ByteSpan span_at(uint64_t address, uint64_t max) const;
    // How many consecutive addresses from `address` on (at most `max`) this
    // section surely does not answer. 0 when it covers `address` or cannot
    // tell, as an extension section cannot.
    virtual uint64_t unanswered_run(uint64_t address, uint64_t max) const;
};
