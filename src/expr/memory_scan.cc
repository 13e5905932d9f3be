#include "expr/memory_scan.h"

#include "base/settings.h"
#include "mem/address_space.h"
#include "mem/numbers.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {
// The most bytes asked of the address space in one run.
constexpr uint64_t run_max = uint64_t{1} << 30;
// Backward searches look at windows of positions below the current one;
// they grow while whole windows are readable and shrink near the end of a
// section.
constexpr uint64_t backward_window_first = 4096;
constexpr uint64_t backward_window_max = uint64_t{1} << 24;

// The number of distinct addresses, 0 for all 2^64: positions that differ
// by a multiple of it read the same bytes.
uint64_t address_space_size() {
    return settings().address_mask + 1;
}

// Positions a, a + step, ... read the same bytes again once the walk has
// come round modulo the address space's size: after size / gcd(step, size)
// of them.
uint64_t bounded(uint64_t count, uint64_t step) {
    uint64_t size = address_space_size();
    if (size == 0) return count;
    step &= size - 1;
    uint64_t period = step ? size >> std::countr_zero(step) : 1;
    return std::min(count, period);
}

enum class Compare { match, differ, unreadable };

// The byte-by-byte rule at one position.
Compare compare_at(AddressSpace& space, const uint8_t* pattern, std::size_t size, uint64_t a) {
    ByteSpan span = space.span_at(a, size);
    if (span.size == size)
        return std::memcmp(span.data, pattern, size) ? Compare::differ : Compare::match;
    for (std::size_t i = 0; i < size; ++i) {
        uint8_t b;
        if (!space.fetch_byte(a + i, b)) return Compare::unreadable;
        if (b != pattern[i]) return Compare::differ;
    }
    return Compare::match;
}

ScanResult search_forward(const uint8_t* pattern, std::size_t size, uint64_t a, uint64_t count,
                          uint64_t& found) {
    AddressSpace& space = address_space();
    while (count > 0) {
        uint64_t want = std::min(count, run_max);
        ByteSpan span = space.span_at(a, want - 1 + size);
        // Positions whose whole pattern lies in the run.
        uint64_t covered = span.size >= size ? std::min<uint64_t>(want, span.size - size + 1) : 0;
        if (covered > 0) {
            const void* hit = memmem(span.data, covered - 1 + size, pattern, size);
            if (hit) {
                found = a + uint64_t(static_cast<const uint8_t*>(hit) - span.data);
                return ScanResult::found;
            }
            a += covered;
            count -= covered;
            continue;
        }
        switch (compare_at(space, pattern, size, a)) {
        case Compare::match:
            found = a;
            return ScanResult::found;
        case Compare::unreadable:
            return ScanResult::unreadable;
        case Compare::differ:
            break;
        }
        ++a;
        --count;
    }
    return ScanResult::not_found;
}

// The highest i below `positions` at which the pattern is at data + i.
const uint8_t* find_last(const uint8_t* data, uint64_t positions, const uint8_t* pattern,
                         std::size_t size) {
    while (positions > 0) {
        const void* first = memrchr(data, pattern[0], positions);
        if (!first) return nullptr;
        const uint8_t* at = static_cast<const uint8_t*>(first);
        if (std::memcmp(at, pattern, size) == 0) return at;
        positions = uint64_t(at - data);
    }
    return nullptr;
}

ScanResult search_backward(const uint8_t* pattern, std::size_t size, uint64_t a, uint64_t count,
                           uint64_t& found) {
    AddressSpace& space = address_space();
    uint64_t window = backward_window_first;
    while (count > 0) {
        uint64_t w = std::min(count, window);
        uint64_t low = a - (w - 1);
        ByteSpan span = space.span_at(low, w - 1 + size);
        if (span.size >= w - 1 + size) {
            if (const uint8_t* hit = find_last(span.data, w, pattern, size)) {
                found = low + uint64_t(hit - span.data);
                return ScanResult::found;
            }
            a = low - 1;
            count -= w;
            window = std::min(window * 2, backward_window_max);
            continue;
        }
        if (w > 1) {
            window = w / 2;
            continue;
        }
        switch (compare_at(space, pattern, size, a)) {
        case Compare::match:
            found = a;
            return ScanResult::found;
        case Compare::unreadable:
            return ScanResult::unreadable;
        case Compare::differ:
            break;
        }
        --a;
        --count;
        window = 2;
    }
    return ScanResult::not_found;
}

// The inverse of an odd number modulo 2^64 (Newton's iteration: each step
// doubles the correct low bits, from 3).
uint64_t odd_inverse(uint64_t x) {
    uint64_t y = x;
    for (int i = 0; i < 5; ++i) y *= 2 - x * y;
    return y;
}

// A number of `width` bytes from contiguous storage, as fetch_bits makes it.
template <uint32_t width> uint64_t number_from(const uint8_t* b, uint32_t attrs, BitRange bits) {
    uint64_t v = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&v, b, width);
        if (attrs & attr_be) v = __builtin_bswap64(v) >> (64 - 8 * width);
    } else if (attrs & attr_be) {
        for (uint32_t i = 0; i < width; ++i) v = (v << 8) | b[i];
    } else {
        for (uint32_t i = width; i-- > 0;) v = (v << 8) | b[i];
    }
    if (attrs & attr_signed) {
        if (width < 8 && (v >> (8 * width - 1)) & 1) v |= ~uint64_t{0} << (8 * width % 64);
        return bits.extract_signed(v);
    }
    return bits.extract_unsigned(v);
}

struct Accumulator {
    bool exclusive_or;
    uint64_t value = 0;
    void take(uint64_t v) { value = exclusive_or ? value ^ v : value + v; }
    // The same number `times` times over.
    void take_repeated(uint64_t v, uint64_t times) {
        if (exclusive_or) {
            if (times & 1) value ^= v;
        } else {
            value += v * times;
        }
    }
};

// The `inside` numbers at data, data + stride, ... into acc.
template <uint32_t width>
void take_span(Accumulator& acc, const uint8_t* data, uint64_t inside, uint64_t stride,
               uint32_t attrs, BitRange bits) {
    if (stride == 0) {
        acc.take_repeated(number_from<width>(data, attrs, bits), inside);
    } else if (acc.exclusive_or) {
        for (uint64_t j = 0; j < inside; ++j)
            acc.value ^= number_from<width>(data + j * stride, attrs, bits);
    } else {
        for (uint64_t j = 0; j < inside; ++j)
            acc.value += number_from<width>(data + j * stride, attrs, bits);
    }
}

using TakeSpan = void (*)(Accumulator&, const uint8_t*, uint64_t, uint64_t, uint32_t, BitRange);
constexpr TakeSpan take_span_of[8] = {take_span<1>, take_span<2>, take_span<3>, take_span<4>,
                                      take_span<5>, take_span<6>, take_span<7>, take_span<8>};

// Numbers i = 0 .. count - 1 at address + i * stride into acc.
bool accumulate(Accumulator& acc, int type, BitRange bits, uint32_t attrs, uint64_t address,
                uint64_t count, uint64_t stride) {
    AddressSpace& space = address_space();
    uint32_t width = number_width(type);
    while (count > 0) {
        uint64_t want = width;
        if (stride != 0 && stride <= run_max)
            want = std::min(run_max, (std::min(count, run_max) - 1) * stride + width);
        ByteSpan span = space.span_at(address, want);
        if (span.size >= width) {
            uint64_t inside = stride ? std::min(count, (span.size - width) / stride + 1) : count;
            take_span_of[type](acc, span.data, inside, stride, attrs, bits);
            count -= inside;
            address += inside * stride;
            continue;
        }
        uint64_t v;
        if (!fetch_bits(type, bits, attrs, address, v)) return false;
        acc.take(v);
        --count;
        address += stride;
    }
    return true;
}
} // namespace

uint64_t search_positions(uint64_t start, uint64_t end, uint64_t step) {
    uint64_t distance = end - start;
    if (step != 0) {
        int shift = std::countr_zero(step);
        uint64_t low_bits = (uint64_t{1} << shift) - 1;
        if ((distance & low_bits) == 0) {
            // The walk lands on end: the k with k * step = distance, modulo
            // 2^64 / 2^shift.
            uint64_t k = (distance >> shift) * odd_inverse(step >> shift);
            return shift ? k & (~uint64_t{0} >> shift) : k;
        }
    } else {
        return start == end ? 0 : 1;
    }
    // It jumps over end: stop before passing it.
    uint64_t magnitude = step;
    if (int64_t(step) < 0) {
        magnitude = 0 - step;
        distance = start - end;
    }
    return distance / magnitude + (distance % magnitude != 0);
}

ScanResult search_memory(const uint8_t* pattern, std::size_t size, uint64_t start, uint64_t end,
                         uint64_t step, uint64_t& found) {
    uint64_t count = bounded(search_positions(start, end, step), step);
    if (count == 0) return ScanResult::not_found;
    if (size == 0) {
        found = start;
        return ScanResult::found;
    }
    if (step == 1) return search_forward(pattern, size, start, count, found);
    if (step == ~uint64_t{0}) return search_backward(pattern, size, start, count, found);
    AddressSpace& space = address_space();
    for (uint64_t a = start; count > 0; --count, a += step) {
        switch (compare_at(space, pattern, size, a)) {
        case Compare::match:
            found = a;
            return ScanResult::found;
        case Compare::unreadable:
            return ScanResult::unreadable;
        case Compare::differ:
            break;
        }
    }
    return ScanResult::not_found;
}

ScanResult memory_strlen(uint64_t address, uint64_t& length) {
    AddressSpace& space = address_space();
    uint64_t size = address_space_size();
    uint64_t n = 0;
    for (;;) {
        if (size != 0 && n >= size) return ScanResult::not_found;
        ByteSpan span = space.span_at(address + n, run_max);
        if (span.size) {
            if (const void* zero = std::memchr(span.data, 0, span.size)) {
                length = n + uint64_t(static_cast<const uint8_t*>(zero) - span.data);
                return ScanResult::found;
            }
            n += span.size;
            continue;
        }
        uint8_t b;
        if (!space.fetch_byte(address + n, b)) return ScanResult::unreadable;
        if (b == 0) {
            length = n;
            return ScanResult::found;
        }
        ++n;
    }
}

bool sum_memory(bool exclusive_or, int type, BitRange bits, uint32_t attrs, uint64_t address,
                uint64_t count, uint64_t stride, uint64_t& out) {
    Accumulator acc{exclusive_or};
    uint64_t size = address_space_size();
    if (size != 0) stride &= size - 1;
    // Addresses repeat every `size` (2^64 when 0), so the numbers repeat
    // with a period of size / gcd(stride, size) elements, 0 standing for
    // 2^64; a longer count adds whole periods.
    uint64_t period = 1;
    if (stride != 0) {
        int shift = std::countr_zero(stride);
        period = size ? size >> shift : shift ? uint64_t{1} << (64 - shift) : 0;
    }
    if (period != 0 && count > period) {
        uint64_t rest = count % period;
        Accumulator head{exclusive_or};
        if (!accumulate(head, type, bits, attrs, address, rest, stride)) return false;
        Accumulator tail{exclusive_or};
        if (!accumulate(tail, type, bits, attrs, address + rest * stride, period - rest, stride))
            return false;
        // One period is head + tail, starting anywhere.
        Accumulator whole{exclusive_or, head.value};
        whole.take(tail.value);
        acc.take_repeated(whole.value, count / period);
        acc.take(head.value);
        out = acc.value;
        return true;
    }
    if (!accumulate(acc, type, bits, attrs, address, count, stride)) return false;
    out = acc.value;
    return true;
}
