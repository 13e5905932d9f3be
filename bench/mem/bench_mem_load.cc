// Loading a 1 GiB file: MemSectionFile against one plain read() into a
// malloc'd buffer, in the same run. Each load runs in a child process of its
// own so that its peak resident memory is its own. The section is measured
// twice: reading one byte, as a print-out of a small def does, and touching
// every page of the file.
//
//   bench_mem_load [--zv path-to-zv] [file]
//
// A file given is only read, never written. Without one, a 1 GiB file is
// made under TMPDIR (else /tmp) and removed at the end. With --zv, the whole
// process `zv -p` of a one-byte def on the file is timed in the same rounds.

#include "mem/mem_section_file.h"
#include "support/temp_path.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr uint64_t made_size = uint64_t{1} << 30;
constexpr int rounds = 5;
uint64_t file_size = 0;

// A new temporary file of made_size bytes; its path goes to `path`.
bool make_file(std::vector<char>& path) {
    path = temp_template("zv_bench_mem_");
    int fd = ::mkstemp(path.data());
    if (fd < 0) return false;
    std::vector<uint8_t> chunk(1 << 20);
    for (uint64_t done = 0; done < made_size; done += chunk.size()) {
        for (std::size_t i = 0; i < chunk.size(); i += 8) chunk[i] = uint8_t((done + i) >> 12);
        if (::write(fd, chunk.data(), chunk.size()) != ssize_t(chunk.size())) return false;
    }
    return ::close(fd) == 0;
}

// The file into memory the plain way; returns a checksum so nothing is elided.
uint64_t plain_read(const char* path) {
    int fd = ::open(path, O_RDONLY);
    auto* buffer = static_cast<uint8_t*>(std::malloc(file_size + 1));
    uint64_t got = 0;
    while (got < file_size) {
        ssize_t n = ::read(fd, buffer + got, file_size - got);
        if (n <= 0) break;
        got += uint64_t(n);
    }
    ::close(fd);
    uint64_t sum = got;
    for (uint64_t i = 0; i < got; i += 4096) sum += buffer[i];
    std::free(buffer);
    return sum;
}

uint64_t section_touch_all(const char* path) {
    MemSectionFile f(path, 0);
    if (f.error_message()) return 0;
    uint64_t sum = f.length;
    for (uint64_t i = 0; i < f.length; i += 4096) sum += f.bytes()[i];
    return sum;
}

uint64_t section_one_byte(const char* path) {
    MemSectionFile f(path, 0);
    if (f.error_message() || f.length == 0) return 0;
    return f.length + f.bytes()[0];
}

struct Figure {
    double seconds;
    long peak_kib;
    uint64_t sum;
};

const char* zv_program = nullptr;
std::string ini_path;

// A one-byte def for the whole-process figure; its path goes to ini_path.
bool make_ini() {
    std::vector<char> path = temp_template("zv_bench_ini_");
    int fd = ::mkstemp(path.data());
    if (fd < 0) return false;
    const char text[] = "def one { n8 hex \"b\"; }\n";
    bool ok = ::write(fd, text, sizeof text - 1) == ssize_t(sizeof text - 1);
    ini_path = path.data();
    return ::close(fd) == 0 && ok;
}

// Start to exit of `zv -p`, its output thrown away.
Figure run_zv(const char* path) {
    auto start = std::chrono::steady_clock::now();
    pid_t pid = ::fork();
    if (pid == 0) {
        int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::execl(zv_program, zv_program, "-p", "-i", ini_path.c_str(), "-d", "one", path,
                static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    struct rusage ru;
    ::wait4(pid, &status, 0, &ru);
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    bool ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return {s, ru.ru_maxrss, ok ? 1u : 0u};
}

// Runs one load in a child; its time and peak resident memory.
Figure measure(uint64_t (*load)(const char*), const char* path) {
    int fds[2];
    if (::pipe(fds) != 0) std::exit(2);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        auto start = std::chrono::steady_clock::now();
        uint64_t sum = load(path);
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        Figure f{s, 0, sum};
        if (::write(fds[1], &f, sizeof f) != ssize_t(sizeof f)) ::_exit(3);
        ::_exit(0);
    }
    ::close(fds[1]);
    Figure f{};
    if (::read(fds[0], &f, sizeof f) != ssize_t(sizeof f)) std::exit(2);
    ::close(fds[0]);
    int status;
    struct rusage ru;
    ::wait4(pid, &status, 0, &ru);
    f.peak_kib = ru.ru_maxrss;
    return f;
}

Figure median(std::vector<Figure> v) {
    std::sort(v.begin(), v.end(),
              [](const Figure& a, const Figure& b) { return a.seconds < b.seconds; });
    return v[v.size() / 2];
}
} // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == "--zv") {
        zv_program = argv[2];
        argc -= 2;
        argv += 2;
        if (!make_ini()) {
            std::fprintf(stderr, "cannot make a temporary file\n");
            return 1;
        }
    }
    std::vector<char> made;
    if (argc <= 1 && !make_file(made)) {
        std::fprintf(stderr, "cannot make a temporary file\n");
        if (!made.empty()) ::unlink(made.data());
        return 1;
    }
    const char* path = argc > 1 ? argv[1] : made.data();
    struct stat st;
    if (::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "cannot read %s\n", path);
        return 1;
    }
    file_size = uint64_t(st.st_size);
    (void)plain_read(path); // into the page cache
    std::vector<Figure> plain, section, one, zv;
    for (int i = 0; i < rounds; ++i) {
        plain.push_back(measure(plain_read, path));
        section.push_back(measure(section_touch_all, path));
        one.push_back(measure(section_one_byte, path));
        if (zv_program) zv.push_back(run_zv(path));
    }
    Figure p = median(plain), s = median(section), o = median(one);
    bool mapped = MemSectionFile(path, 0).is_mapped();
    if (!made.empty()) ::unlink(made.data());
    if (!ini_path.empty()) ::unlink(ini_path.c_str());
    if (p.sum != s.sum) {
        std::fprintf(stderr, "contents differ\n");
        return 1;
    }
    std::printf("file: %s, %llu MiB (median of %d runs, each in its own process)\n", path,
                (unsigned long long)(file_size >> 20), rounds);
    std::printf("plain read() into malloc: %8.3f s  peak RSS %7ld MiB\n", p.seconds,
                p.peak_kib / 1024);
    std::printf("MemSectionFile, 1 byte  : %8.3f s  peak RSS %7.1f MiB  (%s)\n", o.seconds,
                double(o.peak_kib) / 1024, mapped ? "mapped" : "copied");
    std::printf("MemSectionFile, all     : %8.3f s  peak RSS %7ld MiB\n", s.seconds,
                s.peak_kib / 1024);
    std::printf("ratio MemSectionFile / plain: %.4fx (1 byte), %.2fx (every page)\n",
                o.seconds / p.seconds, s.seconds / p.seconds);
    if (zv_program) {
        Figure z = median(zv);
        if (!z.sum) {
            std::fprintf(stderr, "zv -p failed\n");
            return 1;
        }
        std::printf("whole zv -p, 1-byte def : %8.3f s  peak RSS %7.1f MiB  (%.4fx plain)\n",
                    z.seconds, double(z.peak_kib) / 1024, z.seconds / p.seconds);
    }
    return 0;
}
