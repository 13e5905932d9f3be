/*
 * Looks for files by opening each candidate, and derives the program's companion file names from
 * its own path. is_readable_file is the test behind the searches; executable_path builds on
 * find_on_path, and default_inifile and help_file add a suffix to its result. An empty string
 * means "not found" between them, and the last two then fall back on the base name.
 */
#include "host/host_files.h"

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Longer values than these are not used: the variable's value is cut, a
// longer candidate path is skipped.
constexpr std::size_t variable_max = 2047;
constexpr std::size_t candidate_max = 511;

std::string with_slash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}
} // namespace

bool is_readable_file(const char* path) {
    // O_NONBLOCK keeps the open from waiting on a FIFO without a writer; S_ISREG then rejects it.
    // Using fstat on the descriptor checks the very file that was opened.
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return ok;
}

std::string base_name(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

std::string find_on_path(const char* name, const char* variable) {
    if (is_readable_file(name)) return name;
    const char* value = std::getenv(variable);
    if (!value) return {};
    std::string list(value, strnlen(value, variable_max));
    std::size_t start = 0;
    // The last entry sets start to size() + 1, which ends the loop. Empty entries, as in "a::b",
    // are skipped.
    while (start <= list.size()) {
        std::size_t end = list.find(':', start);
        if (end == std::string::npos) end = list.size();
        if (end > start) {
            std::string candidate = with_slash(list.substr(start, end - start)) + name;
            if (candidate.size() <= candidate_max && is_readable_file(candidate.c_str()))
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

std::string executable_path(const char* argv0) {
    // With a slash the shell ran that path itself; only a bare name was
    // looked up along PATH.
    std::string found =
        std::strchr(argv0, '/') ? argv0 : find_on_path(base_name(argv0).c_str(), "PATH");
    if (found.empty()) return {};
    // An installed link finds the files beside the real executable.
    if (char* real = ::realpath(found.c_str(), nullptr)) {
        // realpath allocates its result with malloc, so it is copied and then freed. When it
        // fails, the unresolved path stands.
        found = real;
        std::free(real);
    }
    return found;
}

std::string default_inifile(const char* argv0) {
    const char* home = std::getenv("HOME");
    std::string base = base_name(argv0);
    // With HOME=/home/u and argv0 "bin/foo" this is /home/u/.foorc.
    std::string candidate = with_slash(home ? home : ".") + "." + base + "rc";
    if (is_readable_file(candidate.c_str())) return candidate;
    std::string found = executable_path(argv0);
    return (found.empty() ? base : found) + ".ini";
}

std::string help_file(const char* argv0) {
    std::string found = executable_path(argv0);
    return (found.empty() ? base_name(argv0) : found) + ".hlp";
}

std::FILE* make_temp_file(std::string& path, const char* mode) {
    // mkstemp writes the chosen name over the X's, so this must be a writable array.
    char name[] = "/tmp/zvXXXXXX";
    int fd = ::mkstemp(name);
    if (fd < 0) return nullptr;
    std::FILE* f = ::fdopen(fd, mode);
    if (!f) {
        ::close(fd);
        ::unlink(name);
        return nullptr;
    }
    path = name;
    return f;
}
