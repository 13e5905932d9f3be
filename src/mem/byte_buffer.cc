#include "mem/byte_buffer.h"

#include <new>
#include <sys/mman.h>
#include <utility>

namespace {
// Below this, new[] is as quick and wastes nothing.
constexpr std::size_t map_threshold = std::size_t{4} << 20;

// An anonymous mapping of `size` bytes, populated at once; nullptr if none.
// Measured here, huge-page advice made loads bimodal (0.1 s or 1 s for
// 1 GiB) while populating 4 KiB pages was steadily faster than faulting.
uint8_t* map_populated(std::size_t size, std::size_t& mapped) {
    void* p = ::mmap(nullptr, size, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    mapped = size;
    return static_cast<uint8_t*>(p);
}
} // namespace

ByteBuffer::ByteBuffer(std::size_t size) : size_(size) {
    if (size >= map_threshold) data_ = map_populated(size, mapped_);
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
