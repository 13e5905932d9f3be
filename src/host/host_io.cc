#include "host/host_io.h"

#include <cerrno>
#include <unistd.h>

namespace {
// One call moves at most about 2 GiB on Linux; asking for less keeps every
// count well inside ssize_t.
constexpr uint64_t step_max = uint64_t{1} << 30;

uint64_t step(uint64_t n) {
    return n < step_max ? n : step_max;
}
} // namespace

bool read_fully(int fd, void* out, uint64_t n) {
    auto* at = static_cast<uint8_t*>(out);
    while (n > 0) {
        ssize_t got = ::read(fd, at, step(n));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        at += got;
        n -= uint64_t(got);
    }
    return true;
}

bool write_fully(int fd, const void* data, uint64_t n) {
    const auto* at = static_cast<const uint8_t*>(data);
    while (n > 0) {
        ssize_t put = ::write(fd, at, step(n));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        at += put;
        n -= uint64_t(put);
    }
    return true;
}
