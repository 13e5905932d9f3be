#include "mem/byte_buffer.h"

#include <new>
#include <sys/mman.h>
#include <utility>

namespace {
constexpr std::size_t huge_page = std::size_t{2} << 20;
// Below this, new[] is as quick and wastes nothing.
constexpr std::size_t map_threshold = std::size_t{4} << 20;

std::size_t round_up(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

// A 2 MiB-aligned anonymous mapping of `size` bytes (rounded up), or nullptr.
uint8_t* map_aligned(std::size_t size, std::size_t& mapped) {
    std::size_t want = round_up(size, huge_page);
    if (want < size) return nullptr;
    void* raw = ::mmap(nullptr, want + huge_page, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (raw == MAP_FAILED) return nullptr;
    auto start = reinterpret_cast<uintptr_t>(raw);
    uintptr_t aligned = round_up(start, huge_page);
    if (aligned > start) ::munmap(raw, aligned - start);
    std::size_t tail = (start + want + huge_page) - (aligned + want);
    if (tail) ::munmap(reinterpret_cast<void*>(aligned + want), tail);
    auto* p = reinterpret_cast<uint8_t*>(aligned);
    ::madvise(p, want, MADV_HUGEPAGE); // advice only: fine if refused
    mapped = want;
    return p;
}
} // namespace

ByteBuffer::ByteBuffer(std::size_t size) : size_(size) {
    if (size >= map_threshold) data_ = map_aligned(size, mapped_);
    // new[] is the fallback; its failure goes through the out-of-memory handler.
    if (!data_) data_ = new uint8_t[size ? size : 1]();
}

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      mapped_(std::exchange(other.mapped_, 0)) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        mapped_ = std::exchange(other.mapped_, 0);
    }
    return *this;
}

void ByteBuffer::release() {
    if (mapped_)
        ::munmap(data_, mapped_);
    else
        delete[] data_;
    data_ = nullptr;
    size_ = 0;
    mapped_ = 0;
}
