#include "mem/file_save.h"

#include "host/host_io.h"

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The file a path finally names, through any symbolic links; the path
// itself when it cannot be resolved.
std::string resolved(const char* path) {
    char* real = ::realpath(path, nullptr);
    if (!real) return path;
    std::string out = real;
    std::free(real);
    return out;
}

// A file of `length` bytes would pass the process's file size limit: its
// write would stop part-way.
bool beyond_size_limit(uint64_t length) {
    struct rlimit limit;
    return ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
           length > limit.rlim_cur;
}

std::string directory_of(const std::string& path) {
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}
} // namespace

SaveWay save_way(const char* path) {
    std::string target = resolved(path);
    struct stat st;
    if (::stat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1)
        return SaveWay::in_place;
    // A file that may not be written is not replaced either: in place, the
    // open fails as it should.
    if (::access(target.c_str(), W_OK) != 0) return SaveWay::in_place;
    if (::access(directory_of(target).c_str(), W_OK | X_OK) != 0) return SaveWay::in_place;
    return SaveWay::rename;
}

bool save_file_contents(const char* path, const uint8_t* data, uint64_t length) {
    if (save_way(path) == SaveWay::rename) return save_by_rename(path, data, length);
    return save_in_place(path, data, length);
}

bool save_by_rename(const char* path, const uint8_t* data, uint64_t length) {
    std::string target = resolved(path);
    struct stat st;
    if (::stat(target.c_str(), &st) != 0) return false;
    std::string dir = directory_of(target);
    // A short fixed name: the original's own name may already be at the limit.
    std::string temp = dir + "/.zvsaveXXXXXX";
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) return false;
    // Owner before mode: a change of owner may clear the set-id bits.
    if (::fchown(fd, st.st_uid, st.st_gid) != 0) {
        // Not permitted: the new file keeps this process's owner.
    }
    bool ok =
        ::fchmod(fd, st.st_mode & 07777) == 0 && write_fully(fd, data, length) && ::fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable; the data is already safe either way.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        (void)::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool save_in_place(const char* path, const uint8_t* data, uint64_t length) {
    // Not truncated first: the bytes may be pages mapped from this very
    // file, and a write refused part-way must not leave it cut short.
    int fd = ::open(path, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    struct stat st;
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    bool ok = !(regular && beyond_size_limit(length)) && write_fully(fd, data, length);
    if (ok && regular && ::ftruncate(fd, off_t(length)) != 0) ok = false;
    if (::close(fd) != 0) ok = false;
    return ok;
}
