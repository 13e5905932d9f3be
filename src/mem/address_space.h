#pragma once
// The one address space: memory sections in priority order, the first that
// answers an address winning. fetch_byte and store_byte apply the address
// mask and, when on, the seg:off mapping of Settings; the _raw forms, used
// for accesses made on behalf of memory extensions, apply neither.

#include "base/list.h"
#include "base/shared_str.h"
#include "mem/mem_section.h"

#include <cstddef>
#include <cstdint>

class AddressSpace {
  public:
    AddressSpace() = default;
    AddressSpace(const AddressSpace&) = delete;
    AddressSpace& operator=(const AddressSpace&) = delete;
    virtual ~AddressSpace() = default;

    // Parses one memory argument (file[@addr] or name![args[@addr]]) and
    // appends the new section; on failure `message` says why.
    [[nodiscard]] bool add_memory_argument(const char* text, SharedStr& message);

    [[nodiscard]] bool fetch_byte(uint64_t address, uint8_t& byte);
    [[nodiscard]] bool store_byte(uint64_t address, uint8_t byte);
    [[nodiscard]] bool fetch_byte_raw(uint64_t address, uint8_t& byte);
    [[nodiscard]] bool store_byte_raw(uint64_t address, uint8_t byte);

    // The address mask, then the seg:off mapping when it is on.
    static uint64_t map_address(uint64_t address);

    // Bulk reads with the results of fetch_byte for address, address + 1, ...
    // The longest run from `address` (at most `max` bytes) whose bytes one
    // section holds in contiguous storage: the mapped addresses of the run
    // are consecutive (a run stops where the masked address wraps to 0,
    // where a seg:off offset passes 0xFFFF or the physical address passes
    // 0xFFFFF), the section answers each of them and no section before it in
    // priority answers any. Size 0 when no section answers `address`, or
    // when an extension section is involved (it answers byte by byte:
    // fall back to fetch_byte). The data stays valid until sections are
    // destroyed; it may be changed by stores.
    ByteSpan span_at(uint64_t address, std::size_t max);
    // Fills out[0..n-1] from address on; returns how many bytes were read
    // before the first that cannot be.
    std::size_t fetch_run(uint64_t address, uint8_t* out, std::size_t n);

    void refresh_all();
    void rotate_first_to_last();
    void rotate_last_to_first();

    // Every section destroyed, then every loaded memory extension (a
    // section may still call its extension while being destroyed).
    void destroy_all();

    ListOf<MemSection> sections;
    int32_t extension_depth = 0; // accesses on behalf of extensions in progress
};

inline constexpr int32_t extension_depth_max = 20;
inline constexpr const char* msg_missing_extension_name = "missing memory extension name";

// The process-wide address space; destroyed at exit with destroy_all().
AddressSpace& address_space();
