#pragma once
// An owned, zero-filled byte array for a file's contents. The first touch of
// fresh memory, not the copy, dominates loading a big file: large arrays are
// mapped with their pages populated in one pass by the kernel rather than
// faulted in one at a time by the copy.

#include <cstddef>
#include <cstdint>

class ByteBuffer {
  public:
    ByteBuffer() = default;
    // Ends the process with "out of memory" when no memory can be had.
    explicit ByteBuffer(std::size_t size);
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;
    ByteBuffer(ByteBuffer&& other) noexcept;
    ByteBuffer& operator=(ByteBuffer&& other) noexcept;
    ~ByteBuffer() { release(); }

    uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    void release();

  private:
    uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t mapped_ = 0; // bytes mapped at data_, 0 when from new[]
};
