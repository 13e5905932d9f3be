// Power address sliding with refresh "nothing" and slide mode "one": a
// members panel of 8 numeric fields steps over a 64 MiB file with one plain
// and one ERE matcher that never match, against a C reference that per step
// formats the same 8 texts with snprintf and searches them with strstr and
// regexec. Each side runs in a child process of its own, so that its peak
// resident memory is its own; both figures come from the same run.
//
//   bench_slide [step_delta]   (default 256)
//
// The file is made under TMPDIR (else /tmp) and removed at the end.

#include "base/settings.h"
#include "browse/panel_data_members.h"
#include "browse/slide.h"
#include "defs/model.h"
#include "defs/parser.h"
#include "mem/address_space.h"
#include "mem/mem_section_file.h"
#include "support/temp_path.h"
#include "tui/memory_backend.h"
#include "tui/screen.h"
#include "tui/slide_matchers.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <regex.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr uint64_t file_size = uint64_t{64} << 20;
constexpr int field_count = 8;
constexpr int record_size = field_count * 4;
constexpr int rounds = 3;
constexpr const char* definitions =
    R"(def rec { n32 hex "f0"; n32 dec "f1"; n32 hex "f2"; n32 dec "f3";
                 n32 hex "f4"; n32 dec "f5"; n32 hex "f6"; n32 dec "f7"; })";
// The values keep their top nibble and lowest nibble 0, so that neither
// pattern can match: the slide runs the whole file.
constexpr const char* plain_pattern = "0xdeadbeef";
constexpr const char* ere_pattern = "f[0-9] : 0x[0-9a-f]*fffffff";

uint64_t step_delta = 256;
const char* path = nullptr;

bool make_file(std::vector<char>& name) {
    name = temp_template("zv_bench_slide_");
    int fd = ::mkstemp(name.data());
    if (fd < 0) return false;
    std::vector<uint32_t> chunk(1 << 18);
    uint32_t x = 2463534242u;
    for (uint64_t done = 0; done < file_size; done += chunk.size() * 4) {
        for (uint32_t& v : chunk) {
            x ^= x << 13, x ^= x >> 17, x ^= x << 5;
            v = x & 0x0ffffff0u;
        }
        const auto bytes = ssize_t(chunk.size() * 4);
        if (::write(fd, chunk.data(), std::size_t(bytes)) != bytes) return false;
    }
    return ::close(fd) == 0;
}

uint64_t last_address() {
    return file_size - record_size;
}

// The 8 texts of a members line at `address` of the buffer, as zv shows
// them with no address, offset or length columns.
void format_texts(const uint8_t* data, uint64_t address, char (&texts)[field_count][32]) {
    for (int i = 0; i < field_count; ++i) {
        uint32_t v;
        std::memcpy(&v, data + address + uint64_t(i) * 4, 4);
        std::snprintf(texts[i], sizeof texts[i], i % 2 ? "f%d : %u" : "f%d : 0x%08x", i, v);
    }
}

struct Figure {
    double seconds;
    uint64_t steps;
    uint64_t end;
    long peak_kib;
};

Figure reference_side() {
    std::vector<uint8_t> data(file_size);
    int fd = ::open(path, O_RDONLY);
    if (fd < 0 || ::read(fd, data.data(), file_size) != ssize_t(file_size)) std::exit(2);
    ::close(fd);
    regex_t re;
    if (regcomp(&re, ere_pattern, REG_EXTENDED | REG_NOSUB) != 0) std::exit(2);
    const auto start = std::chrono::steady_clock::now();
    uint64_t address = 0, steps = 0;
    char texts[field_count][32];
    while (address + step_delta <= last_address()) {
        address += step_delta;
        ++steps;
        format_texts(data.data(), address, texts);
        bool found = false;
        for (int i = 0; i < field_count && !found; ++i)
            found = std::strstr(texts[i], plain_pattern);
        for (int i = 0; i < field_count && !found; ++i)
            found = regexec(&re, texts[i], 0, nullptr, 0) == 0;
        if (found) break;
    }
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    regfree(&re);
    return {s, steps, address, 0};
}

Figure zv_side() {
    MemoryBackend term(80, 24);
    install_backend(&term);
    if (!screen_start(0, 0)) std::exit(2);
    auto* section = new MemSectionFile(path, 0);
    if (section->error_message()) std::exit(2);
    address_space().sections.append(section);
    Parser parser{std::string_view(definitions)};
    if (!parser.parse_file()) std::exit(2);
    settings().step_delta = step_delta;
    std::string message;
    settings().ere_search = false;
    if (!slide_matcher(0).set(plain_pattern, message)) std::exit(2);
    settings().ere_search = true;
    if (!slide_matcher(1).set(ere_pattern, message)) std::exit(2);

    PanelDataMembers panel(0, find_def("rec"));
    // The texts the reference formats are the panel's.
    char texts[field_count][32];
    format_texts(section->bytes(), 0, texts);
    int i = 0;
    for (const Line* line : panel.lines) {
        if (std::strcmp(line->text().c_str(), texts[i++]) != 0) {
            std::fprintf(stderr, "texts differ: %s / %s\n", line->text().c_str(), texts[i - 1]);
            std::exit(2);
        }
    }
    SlideState& state = slide_state();
    state.mode = SlideMode::one;
    state.refresh = SlideRefresh::nothing;
    state.lower = 0;
    state.upper = last_address();
    state.set_up = true;
    const auto start = std::chrono::steady_clock::now();
    const SlideEnd end = run_slide(panel, SlideDirection::forward);
    const double s =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (end != SlideEnd::not_found) std::exit(2);
    screen_stop();
    install_backend(nullptr);
    return {s, panel.address / step_delta, panel.address, 0};
}

Figure measure(Figure (*side)()) {
    int fds[2];
    if (::pipe(fds) != 0) std::exit(2);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        Figure f = side();
        if (::write(fds[1], &f, sizeof f) != ssize_t(sizeof f)) ::_exit(3);
        ::_exit(0);
    }
    ::close(fds[1]);
    Figure f{};
    const bool got = ::read(fds[0], &f, sizeof f) == ssize_t(sizeof f);
    ::close(fds[0]);
    int status;
    struct rusage ru;
    ::wait4(pid, &status, 0, &ru);
    if (!got) {
        std::fprintf(stderr, "a side failed\n");
        std::exit(1);
    }
    f.peak_kib = ru.ru_maxrss;
    return f;
}

Figure median(std::vector<Figure> v) {
    std::sort(v.begin(), v.end(),
              [](const Figure& a, const Figure& b) { return a.seconds < b.seconds; });
    return v[v.size() / 2];
}

double per_second(const Figure& f) {
    return double(f.steps) / f.seconds;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1) step_delta = std::strtoull(argv[1], nullptr, 0);
    if (step_delta == 0 || step_delta % 4 != 0) {
        std::fprintf(stderr, "step_delta must be a non-zero multiple of 4\n");
        return 1;
    }
    std::vector<char> made;
    if (!make_file(made)) {
        std::fprintf(stderr, "cannot make a temporary file\n");
        if (!made.empty()) ::unlink(made.data());
        return 1;
    }
    path = made.data();
    std::vector<Figure> reference, zv;
    for (int i = 0; i < rounds; ++i) {
        reference.push_back(measure(reference_side));
        zv.push_back(measure(zv_side));
    }
    ::unlink(path);
    const Figure r = median(reference), z = median(zv);
    if (r.end != z.end || r.steps != z.steps) {
        std::fprintf(stderr, "the sides ended apart: %llx / %llx\n", (unsigned long long)r.end,
                     (unsigned long long)z.end);
        return 1;
    }
    std::printf("64 MiB, step_delta %llu, %llu steps (median of %d runs, each in its own "
                "process)\n",
                (unsigned long long)step_delta, (unsigned long long)z.steps, rounds);
    std::printf("C reference (snprintf, strstr, regexec): %10.0f steps/s  peak RSS %5ld MiB\n",
                per_second(r), r.peak_kib / 1024);
    std::printf("zv slide, refresh \"nothing\"            : %10.0f steps/s  peak RSS %5ld MiB\n",
                per_second(z), z.peak_kib / 1024);
    std::printf("ratio reference / zv: %.2fx\n", per_second(r) / per_second(z));
    return 0;
}
