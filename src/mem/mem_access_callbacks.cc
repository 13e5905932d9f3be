/*
 * Adapts the address space's raw byte access to the callback signatures that extensions receive.
 * Each callback passes its address, widened to 64 bits where needed, to read_raw or write_raw,
 * where a DepthGuard counts the accesses in progress in the address space's extension_depth, so
 * nested accesses cannot recurse without end.
 */
#include "mem/mem_access_callbacks.h"

#include "mem/address_space.h"

namespace {
// Raises the depth for the duration of one access; false when at the limit.
class DepthGuard {
  public:
    DepthGuard() : space_(address_space()), entered_(space_.extension_depth < extension_depth_max) {
        if (entered_) ++space_.extension_depth;
    }
    ~DepthGuard() {
        // A refused guard never raised the depth, so lowering it here would miscount the accesses
        // still running.
        if (entered_) --space_.extension_depth;
    }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;
    bool entered() const { return entered_; }

  private:
    AddressSpace& space_;
    bool entered_;
};

int read_raw(uint64_t address, unsigned char* byte) {
    DepthGuard guard;
    if (!guard.entered() || !byte) return 0;
    uint8_t b;
    // The caller's byte is left untouched on failure.
    if (!address_space().fetch_byte_raw(address, b)) return 0;
    *byte = b;
    return 1;
}

int write_raw(uint64_t address, int byte) {
    DepthGuard guard;
    if (!guard.entered()) return 0;
    return address_space().store_byte_raw(address, uint8_t(byte)) ? 1 : 0;
}
} // namespace

int read_callback_32(uint32_t address, unsigned char* byte) {
    return read_raw(address, byte);
}
int write_callback_32(uint32_t address, int byte) {
    return write_raw(address, byte);
}
int read_callback_64(uint64_t address, unsigned char* byte) {
    return read_raw(address, byte);
}
int write_callback_64(uint64_t address, int byte) {
    return write_raw(address, byte);
}
