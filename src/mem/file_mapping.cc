#include "mem/file_mapping.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

// The mappings under a lease, for the handler of the lease-break signal.
struct LeaseBreaks {
    static constexpr int capacity = 64;
    static inline FileMapping* volatile slots[capacity] = {};

    // A lease being broken no longer reads as a read lease. The scan needs
    // no signal details, so the plain SIGIO (never lost, unlike a queued
    // real-time signal) is the notice.
    static void on_signal(int) {
        int saved = errno;
        for (FileMapping* m : slots)
            if (m && m->fd_ >= 0 && ::fcntl(m->fd_, F_GETLEASE) != F_RDLCK) (void)m->copy_out();
        errno = saved;
    }

    static bool install() {
        static bool installed = false;
        if (installed) return true;
        struct sigaction action = {};
        action.sa_handler = on_signal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        installed = ::sigaction(SIGIO, &action, nullptr) == 0;
        return installed;
    }

    static bool add(FileMapping* m) {
        for (auto& slot : slots)
            if (!slot) {
                slot = m;
                return true;
            }
        return false;
    }
    static void remove(FileMapping* m) {
        for (auto& slot : slots)
            if (slot == m) slot = nullptr;
    }
};

namespace {
// Holds the lease-break signal back while the mappings change.
class SignalBlock {
  public:
    SignalBlock() {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGIO);
        ::pthread_sigmask(SIG_BLOCK, &set, &old_);
    }
    ~SignalBlock() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    SignalBlock(const SignalBlock&) = delete;
    SignalBlock& operator=(const SignalBlock&) = delete;

  private:
    sigset_t old_;
};

std::size_t round_to_pages(uint64_t n) {
    auto page = uint64_t(::sysconf(_SC_PAGESIZE));
    return std::size_t((n + page - 1) / page * page);
}
} // namespace

bool FileMapping::map(int fd, uint64_t length) {
    release();
    if (length == 0) return false;
    SignalBlock block;
    if (!LeaseBreaks::install()) return false;
    // Leased first: from then on the size and the bytes cannot change.
    if (::fcntl(fd, F_SETLEASE, F_RDLCK) != 0) return false;
    struct stat st;
    std::size_t file_pages = round_to_pages(length);
    // The extra byte: past a file that ends on a page boundary it lies on a
    // page of its own, anonymous and zero; else on the last page's tail,
    // which the kernel fills with zeros.
    std::size_t size = round_to_pages(length + 1);
    void* region = MAP_FAILED;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) == length)
        region = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region != MAP_FAILED && ::mmap(region, file_pages, PROT_READ | PROT_WRITE,
                                       MAP_PRIVATE | MAP_FIXED, fd, 0) == MAP_FAILED) {
        ::munmap(region, size);
        region = MAP_FAILED;
    }
    if (region == MAP_FAILED || !LeaseBreaks::add(this)) {
        if (region != MAP_FAILED) ::munmap(region, size);
        (void)::fcntl(fd, F_SETLEASE, F_UNLCK);
        return false;
    }
    data_ = static_cast<uint8_t*>(region);
    size_ = size;
    fd_ = fd;
    return true;
}

bool FileMapping::copy_out() {
    void* copy = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (copy == MAP_FAILED) return false;
    std::memcpy(copy, data_, size_);
    // Moved over the old pages in one step: every pointer into the bytes
    // stays valid and sees the same values.
    if (::mremap(copy, size_, size_, MREMAP_MAYMOVE | MREMAP_FIXED, data_) == MAP_FAILED) {
        ::munmap(copy, size_);
        return false;
    }
    int fd = fd_;
    fd_ = -1;
    (void)::fcntl(fd, F_SETLEASE, F_UNLCK);
    ::close(fd);
    return true;
}

bool FileMapping::detach() {
    SignalBlock block;
    if (fd_ < 0) return true;
    return copy_out();
}

void FileMapping::release() {
    if (!data_) return;
    SignalBlock block;
    LeaseBreaks::remove(this);
    if (fd_ >= 0) {
        (void)::fcntl(fd_, F_SETLEASE, F_UNLCK);
        ::close(fd_);
        fd_ = -1;
    }
    ::munmap(data_, size_);
    data_ = nullptr;
    size_ = 0;
}
