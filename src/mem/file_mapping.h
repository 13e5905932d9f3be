#pragma once
// A file's bytes, plus one zero byte after them, at a fixed address: mapped
// copy-on-write while a read lease keeps every other process from writing or
// truncating the file, and copied into private memory at the same address
// the moment one tries (the other process waits for the copy). A mapping
// alone would show other processes' writes and die of SIGBUS when the file
// shrinks; under the lease the bytes stay those of the moment of loading.

#include <cstddef>
#include <cstdint>

class FileMapping {
  public:
    FileMapping() = default;
    FileMapping(const FileMapping&) = delete;
    FileMapping& operator=(const FileMapping&) = delete;
    ~FileMapping() { release(); }

    // Maps the first `length` bytes of `fd`, a regular file open for reading
    // only, and takes the descriptor over. False, with nothing held and `fd`
    // still the caller's, when the file cannot be leased (another owner,
    // already open for writing, no lease support), its size is no longer
    // `length`, or it cannot be mapped: the caller reads it instead.
    [[nodiscard]] bool map(int fd, uint64_t length);

    uint8_t* data() const { return data_; }
    bool holds() const { return data_ != nullptr; }
    // Still backed by the file, under the lease.
    bool backed_by_file() const { return fd_ >= 0; }
    // Replaces the file's pages by a private copy and gives the lease up.
    // False when no memory is left for the copy: nothing changes then.
    [[nodiscard]] bool detach();
    void release();

  private:
    friend struct LeaseBreaks;
    // Safe inside the signal handler: system calls and a copy only.
    bool copy_out();

    uint8_t* data_ = nullptr;
    std::size_t size_ = 0; // mapped bytes, whole pages
    volatile int fd_ = -1;
};
