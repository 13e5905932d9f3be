#include "mem/numbers.h"

#include "mem/address_space.h"

namespace {
bool valid_type(int type) {
    return type >= 0 && type <= number_type_max;
}

// Byte i (counting from the lowest address) placed by the byte order.
uint64_t place(uint8_t byte, uint32_t i, uint32_t width, bool be) {
    uint32_t k = be ? width - 1 - i : i;
    return uint64_t(byte) << (8 * k);
}

uint64_t sign_extend(uint64_t value, uint32_t width) {
    if (width < 8 && (value >> (8 * width - 1)) & 1) value |= ~uint64_t{0} << (8 * width);
    return value;
}
} // namespace

bool fetch_number(int type, uint32_t attrs, uint64_t address, uint64_t& value) {
    if (!valid_type(type)) return false;
    AddressSpace& space = address_space();
    uint32_t width = number_width(type);
    bool be = attrs & attr_be;
    uint64_t v = 0;
    ByteSpan span = space.span_at(address, width);
    if (span.size == width) {
        // All in one file section: no byte can fail and no order shows.
        for (uint32_t i = 0; i < width; ++i) v |= place(span.data[i], i, width, be);
    } else {
        // Byte order of the fetches: it shows in where a fetch fails, and to
        // extensions, which see each call.
        bool downwards = !be && (width == 3 || width >= 5);
        for (uint32_t n = 0; n < width; ++n) {
            uint32_t i = downwards ? width - 1 - n : n;
            uint8_t b;
            if (!space.fetch_byte(address + i, b)) return false;
            v |= place(b, i, width, be);
        }
    }
    value = (attrs & attr_signed) ? sign_extend(v, width) : v;
    return true;
}

bool fetch_bits(int type, BitRange bits, uint32_t attrs, uint64_t address, uint64_t& value) {
    uint64_t v;
    if (!fetch_number(type, attrs, address, v)) return false;
    value = (attrs & attr_signed) ? bits.extract_signed(v) : bits.extract_unsigned(v);
    return true;
}

bool store_number(int type, uint32_t attrs, uint64_t address, uint64_t value) {
    if (!valid_type(type)) return false;
    AddressSpace& space = address_space();
    uint32_t width = number_width(type);
    bool be = attrs & attr_be;
    // Least significant byte first, whatever the order; no undo on failure.
    for (uint32_t k = 0; k < width; ++k) {
        uint64_t at = be ? address + (width - 1 - k) : address + k;
        if (!space.store_byte(at, uint8_t(value >> (8 * k)))) return false;
    }
    return true;
}

bool store_bits(int type, BitRange bits, uint32_t attrs, uint64_t address, uint64_t value) {
    if (bits.is_whole()) return store_number(type, attrs, address, value);
    uint64_t current;
    if (!fetch_number(type, attrs, address, current)) return false;
    return store_number(type, attrs, address, bits.insert(current, value));
}
