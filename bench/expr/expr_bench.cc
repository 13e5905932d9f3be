// What one evaluate_text (and one expr field value) costs, next to a
// hand-written minimal evaluator doing the same work; and [[ ]], strlen and
// sum over 256 MiB of a loaded file, next to glibc's memmem and memchr and a
// plain loop over the same bytes.

#include "alloc_count.h"
#include "minimal_evaluator.h"

#include "defs/model.h"
#include "expr/evaluate.h"
#include "expr/field_value.h"
#include "mem/address_space.h"
#include "mem/mem_section_file.h"
#include "support/temp_path.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {
constexpr uint64_t small_base = 0x1000;
// 256 MiB is 0x10000000 too, so the big section ends at 0x20000000.
constexpr uint64_t big_base = 0x10000000;
constexpr std::size_t big_size = std::size_t{256} << 20;
// As an array it is 10 bytes with the terminating zero, and sizeof below counts that zero.
constexpr char needle[] = "zv-needle";

// A file section loaded from a temporary file holding `bytes`.
MemSectionFile* load_file(const std::vector<uint8_t>& bytes, uint64_t base) {
    auto path = temp_template("zv-bench-");
    int fd = mkstemp(path.data());
    // The bytes go out in a single write, and a short count is treated as failure, so a section
    // never holds only part of them.
    if (fd < 0 || write(fd, bytes.data(), bytes.size()) != ssize_t(bytes.size())) std::abort();
    close(fd);
    auto* s = new MemSectionFile(path.data(), base);
    // The name is removed as soon as the section has been made, before the error check, so that
    // nothing is left behind on abort.
    unlink(path.data());
    if (s->error_message()) std::abort();
    address_space().sections.append(s);
    return s;
}

// The def and the two file sections that the benchmarks evaluate against: node for names such as
// len, 256 bytes at small_base for the short texts, and 256 MiB at big_base for the scans.
struct World {
    Defn* node = nullptr;
    Field* computed = nullptr; // an expr field at offset 0 with context_text
    const MemSectionFile* big = nullptr;

    World() {
        node = new Defn("node");
        auto* len = new Field();
        len->name = "len";
        len->type = ft_n8;
        len->bits = whole_bits(1);
        add_field(node, len);
        computed = new Field();
        computed->name = "computed";
        computed->type = ft_expr;
        computed->bits = BitRange{63, 63, 0};
        add_field(node, computed);
        // The size is set by hand, and the def is registered only once its fields are in place.
        node->size = 16;
        add_def(node);

        std::vector<uint8_t> small(256);
        // The byte at offset i holds i + 3. With the dot at small_base, len reads 3 and [n16 be .
        // + 4] reads 07 08, which is 1800, so context_text gives 3 * 2 + 1800 = 1806.
        for (std::size_t i = 0; i < small.size(); ++i) small[i] = uint8_t(i + 3);
        load_file(small, small_base);

        // Lower-case letters, never a zero byte; the needle at the very end.
        std::vector<uint8_t> bytes(big_size);
        // A fixed seed makes the same bytes in each run. The needle contains a hyphen, which the
        // random letters cannot produce, so it occurs nowhere else.
        std::mt19937_64 rng(1);
        for (auto& b : bytes) b = uint8_t('a' + rng() % 26);
        // sizeof copies the terminating zero as well. It becomes the last byte of the section and
        // its only zero, which makes strlen and memchr run to the very end. The needle itself
        // starts at 0x1ffffff6.
        std::memcpy(bytes.data() + big_size - sizeof needle, needle, sizeof needle);
        big = load_file(bytes, big_base);
    }
};

// Built by whichever benchmark asks first. They call it ahead of their loops, so making and
// loading 256 MiB is never timed.
World& world() {
    static World w;
    return w;
}

// Texts of a def instance's expr fields and a plain arithmetic text.
const char* const context_text = "len * 2 + [n16 be . + 4]";
const char* const arithmetic_text = "(1 + 2) * 3 - 40 / 2";

void BM_evaluate_text_def_context(benchmark::State& state) {
    World& w = world();
    uint64_t dot = small_base, v = 0;
    // Taken after world(), so that allocations made while building it do not count.
    uint64_t before = allocation_count();
    for (auto _ : state) {
        if (!evaluate_text(context_text, false, v, &dot, w.node, small_base))
            state.SkipWithError("failed");
        benchmark::DoNotOptimize(v);
    }
    // The difference is divided by the number of iterations, which gives the allocations of one
    // evaluation.
    state.counters["allocs"] =
        benchmark::Counter(double(allocation_count() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_evaluate_text_def_context);

// The same text as an expr field's, compiled at its first value.
void BM_field_value_def_context(benchmark::State& state) {
    World& w = world();
    // Set before the loop, so compiling falls into the first iteration and its share of the
    // averages shrinks as the run gets longer.
    w.computed->expr_text = context_text;
    uint64_t v = 0;
    uint64_t before = allocation_count();
    for (auto _ : state) {
        // The start of the def instance is the address of the field less the field's offset.
        if (!field_value(*w.computed, small_base, (small_base) - (*w.computed).offset,
                         ByteOrder::as_field, v))
            state.SkipWithError("failed");
        benchmark::DoNotOptimize(v);
    }
    state.counters["allocs"] =
        benchmark::Counter(double(allocation_count() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_field_value_def_context);

void BM_minimal_def_context(benchmark::State& state) {
    World& w = world();
    uint64_t v = 0;
    uint64_t before = allocation_count();
    for (auto _ : state) {
        // The same text, dot, def and base as for evaluate_text above, so the two times differ
        // only by the evaluator.
        if (!minimal_evaluate(context_text, v, small_base, w.node, small_base))
            state.SkipWithError("failed");
        benchmark::DoNotOptimize(v);
    }
    state.counters["allocs"] =
        benchmark::Counter(double(allocation_count() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_minimal_def_context);

void BM_evaluate_text_arithmetic(benchmark::State& state) {
    uint64_t v = 0;
    uint64_t before = allocation_count();
    for (auto _ : state) {
        if (!evaluate_text(arithmetic_text, false, v)) state.SkipWithError("failed");
        benchmark::DoNotOptimize(v);
    }
    state.counters["allocs"] =
        benchmark::Counter(double(allocation_count() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_evaluate_text_arithmetic);

void BM_minimal_arithmetic(benchmark::State& state) {
    uint64_t v = 0;
    uint64_t before = allocation_count();
    for (auto _ : state) {
        // The text uses no names, dot or memory, so a null def and zero addresses will do.
        if (!minimal_evaluate(arithmetic_text, v, 0, nullptr, 0)) state.SkipWithError("failed");
        benchmark::DoNotOptimize(v);
    }
    state.counters["allocs"] =
        benchmark::Counter(double(allocation_count() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_minimal_arithmetic);

void BM_search_256MiB(benchmark::State& state) {
    World& w = world();
    char text[128];
    // The text is made once and reads [[ "zv-needle" 0x10000000 0x20000000 ]]; each iteration
    // hands it to evaluate_text whole.
    std::snprintf(text, sizeof text, "[[ \"%s\" 0x%llx 0x%llx ]]", needle,
                  (unsigned long long)big_base, (unsigned long long)(big_base + big_size));
    uint64_t v = 0;
    for (auto _ : state) {
        if (!evaluate_text(text, false, v)) state.SkipWithError("not found");
        benchmark::DoNotOptimize(v);
    }
    // Checked once, after the loop: the find must give 0x1ffffff6, or the scan did not cover the
    // range it is credited with.
    if (v != big_base + big_size - sizeof needle) state.SkipWithError("wrong place");
    (void)w;
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(big_size));
}
BENCHMARK(BM_search_256MiB)->Unit(benchmark::kMillisecond);

void BM_memmem_256MiB(benchmark::State& state) {
    const uint8_t* data = world().big->bytes();
    const void* hit = nullptr;
    for (auto _ : state) {
        // strlen leaves the zero out, so memmem looks for the same nine characters as the search
        // text does.
        hit = memmem(data, big_size, needle, std::strlen(needle));
        benchmark::DoNotOptimize(hit);
    }
    if (hit != data + big_size - sizeof needle) state.SkipWithError("wrong place");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(big_size));
}
BENCHMARK(BM_memmem_256MiB)->Unit(benchmark::kMillisecond);

void BM_search_backward_256MiB(benchmark::State& state) {
    // The first address is higher than the second, which makes the search run backwards. It starts
    // at 0x1ffffff5, one byte below the needle, and ends at 0x0fffffff, one below the section, so
    // failing to find anything is the expected result.
    char text[128];
    // From the top down to the needle's own start.
    std::snprintf(text, sizeof text, "[[ \"%s\" 0x%llx 0x%llx ]]", needle,
                  (unsigned long long)(big_base + big_size - sizeof needle - 1),
                  (unsigned long long)(big_base - 1));
    world();
    uint64_t v = 0;
    for (auto _ : state) {
        // Not present below its own place: the whole range is read.
        if (evaluate_text(text, false, v)) state.SkipWithError("found");
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(big_size));
}
BENCHMARK(BM_search_backward_256MiB)->Unit(benchmark::kMillisecond);

void BM_strlen_256MiB(benchmark::State& state) {
    // Called for its effect alone: the section must be in place before the text refers to its
    // address.
    world();
    char text[64];
    std::snprintf(text, sizeof text, "strlen(0x%llx)", (unsigned long long)big_base);
    uint64_t v = 0;
    for (auto _ : state) {
        if (!evaluate_text(text, false, v)) state.SkipWithError("failed");
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(big_size));
}
BENCHMARK(BM_strlen_256MiB)->Unit(benchmark::kMillisecond);

void BM_memchr_256MiB(benchmark::State& state) {
    const uint8_t* data = world().big->bytes();
    const void* hit = nullptr;
    for (auto _ : state) {
        // Stops at the same final zero as the strlen above, so both read all 256 MiB.
        hit = std::memchr(data, 0, big_size);
        benchmark::DoNotOptimize(hit);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(big_size));
}
BENCHMARK(BM_memchr_256MiB)->Unit(benchmark::kMillisecond);

void BM_sum_n32_256MiB(benchmark::State& state) {
    world();
    char text[64];
    // The last argument is a count of numbers, not of bytes: 256 MiB hold 0x4000000 numbers of
    // four bytes.
    std::snprintf(text, sizeof text, "sum(n32, 0x%llx, 0x%llx)", (unsigned long long)big_base,
                  (unsigned long long)(big_size / 4));
    uint64_t v = 0;
    for (auto _ : state) {
        if (!evaluate_text(text, false, v)) state.SkipWithError("failed");
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(big_size));
}
BENCHMARK(BM_sum_n32_256MiB)->Unit(benchmark::kMillisecond);

void BM_plain_loop_sum_n32_256MiB(benchmark::State& state) {
    const uint8_t* data = world().big->bytes();
    uint64_t v = 0;
    for (auto _ : state) {
        // Starts again from zero, so each pass computes the same sum. That sum fits easily: 2^26
        // numbers below 2^32 stay below 2^58.
        v = 0;
        for (std::size_t i = 0; i < big_size; i += 4) {
            uint32_t n;
            // memcpy reads the number in the machine's byte order without breaking the aliasing or
            // alignment rules.
            std::memcpy(&n, data + i, 4);
            v += n;
        }
        benchmark::DoNotOptimize(v);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(big_size));
}
BENCHMARK(BM_plain_loop_sum_n32_256MiB)->Unit(benchmark::kMillisecond);
} // namespace
