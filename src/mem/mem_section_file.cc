#include "mem/mem_section_file.h"

#include "host/host_io.h"
#include "mem/file_save.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

MemSectionFile::MemSectionFile(const char* path_, uint64_t base_) : path(path_), base(base_) {
    load();
}

void MemSectionFile::load() {
    // Not blocking: the open of a FIFO without a writer, or of some devices,
    // would wait forever. The seek below then finds no size for a FIFO.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        message = msg_cant_open_file;
        return;
    }
    // Reading then waits for the data as a plain open would.
    int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1) (void)::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    struct stat st;
    if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        // A directory opens, but it is not a file to load.
        ::close(fd);
        message = msg_cant_open_file;
        return;
    }
    off_t end = ::lseek(fd, 0, SEEK_END);
    if (end < 0 || uint64_t(end) > file_length_max) {
        ::close(fd);
        message = msg_file_too_big;
        return;
    }
    length = uint64_t(end);
    if (mapping.map(fd, length)) {
        bytes_ = mapping.data(); // the mapping keeps the descriptor
        return;
    }
    data = ByteBuffer(length + 1);
    if (::lseek(fd, 0, SEEK_SET) != 0 || !read_fully(fd, data.data(), length)) {
        data.release();
        length = 0;
        message = msg_error_reading_file;
    }
    bytes_ = data.data();
    ::close(fd);
}

bool MemSectionFile::read_byte(uint64_t address, uint8_t& byte) {
    if (!covers(address)) return false;
    byte = bytes_[address - base];
    return true;
}

bool MemSectionFile::write_byte(uint64_t address, uint8_t byte) {
    if (!covers(address)) return false;
    bytes_[address - base] = byte;
    modified = true;
    return true;
}

bool MemSectionFile::save() {
    if (!modified) return true;
    bool saved = false;
    if (save_way(path.c_str()) == SaveWay::rename) {
        saved = save_by_rename(path.c_str(), bytes_, length);
    } else {
        // Writing the mapped file through a descriptor of our own would break
        // our own lease; a private copy first.
        saved = mapping.detach() && save_in_place(path.c_str(), bytes_, length);
    }
    if (!saved) return false;
    modified = false;
    return true;
}

bool MemSectionFile::set_options(const char*, SharedStr& out) {
    out = msg_file_no_options;
    return false;
}

ByteSpan MemSectionFile::span_at(uint64_t address, uint64_t max) const {
    uint64_t offset = address - base;
    if (offset >= length) return {};
    uint64_t n = length - offset;
    // A section that passes the top of the space continues at address 0:
    // a span stops at 2^64 - 1.
    uint64_t to_top = ~address; // addresses after this one before the wrap
    if (n - 1 > to_top) n = to_top + 1;
    if (n > max) n = max;
    return {bytes_ + offset, std::size_t(n)};
}

uint64_t MemSectionFile::unanswered_run(uint64_t address, uint64_t max) const {
    if (length == 0) return max;
    if (covers(address)) return 0;
    uint64_t to_base = base - address; // the next covered address going up
    return to_base < max ? to_base : max;
}
