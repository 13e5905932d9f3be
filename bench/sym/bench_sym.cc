// Loading a ksyms file of two million symbols against the system sort of
// the same file by name, with the heap the table holds; the two lookups on
// the loaded table, and the lookup by name through the hashed index against
// a binary search of the name order with 8-byte prefix keys (the way it was
// found before the index), on the same table and queries.
#include "host/host_files.h"
#include "sym/sym_table.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int line_count = 2'000'000;

// Kernel-like names: shared prefixes, so that many names agree in their
// first eight bytes.
const char* const prefixes[] = {"",     "__ksymtab_", "__kstrtab_", "__crc_", "sys_",
                                "do_",  "ext4_",      "tcp_",       "__x64_", "acpi_",
                                "drm_", "snd_",       "nfs_",       "kvm_",   "usb_"};

struct Fixture {
    std::string path;
    std::vector<uint64_t> addresses;
    std::vector<std::string> names;

    Fixture() {
        std::FILE* f = make_temp_file(path, "w");
        if (!f) std::abort();
        std::mt19937_64 random(7);
        const char letters[] = "abcdefghijklmnopqrstuvwxyz_";
        for (int i = 0; i < line_count; ++i) {
            char name[64];
            int n = std::snprintf(name, 24, "%s", prefixes[random() % std::size(prefixes)]);
            int len = 4 + int(random() % 14);
            for (int k = 0; k < len; ++k) name[n++] = letters[random() % (sizeof letters - 1)];
            n += std::snprintf(name + n, 12, "%d", i % 1000);
            name[n] = '\0';
            uint64_t address = 0xc0000000 + (random() & 0x3fffffff);
            std::fprintf(f, "%08llx %s\n", static_cast<unsigned long long>(address), name);
            if (i % 500 == 0) {
                addresses.push_back(address + random() % 64);
                names.push_back(name);
            }
        }
        std::fclose(f);
    }
    ~Fixture() { std::remove(path.c_str()); }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

SymTable& loaded_table() {
    static std::unique_ptr<SymTable> table = [] {
        auto t = std::make_unique<SymTable>();
        if (!t->load_symbols(fixture().path.c_str(), "ksyms", 0)) std::abort();
        return t;
    }();
    return *table;
}

std::size_t heap_in_use() {
    struct mallinfo2 m = ::mallinfo2();
    return m.uordblks + m.hblkhd;
}

void BM_LoadKsyms(benchmark::State& state) {
    const char* path = fixture().path.c_str();
    std::size_t held = 0;
    for (auto _ : state) {
        std::size_t before = heap_in_use();
        SymTable table;
        if (!table.load_symbols(path, "ksyms", 0)) state.SkipWithError("load failed");
        held = heap_in_use() - before;
        benchmark::DoNotOptimize(table.count());
    }
    state.counters["symbols"] = line_count;
    state.counters["table_MiB"] = double(held) / (1 << 20);
}
BENCHMARK(BM_LoadKsyms)->Unit(benchmark::kMillisecond)->Iterations(5);

// The first lookup by name after a load builds the name index.
void BM_LoadKsymsThenFindByName(benchmark::State& state) {
    const char* path = fixture().path.c_str();
    const char* name = fixture().names.front().c_str();
    for (auto _ : state) {
        SymTable table;
        uint64_t address = 0;
        if (!table.load_symbols(path, "ksyms", 0) || !table.find_by_name(name, address))
            state.SkipWithError("load failed");
        benchmark::DoNotOptimize(address);
    }
}
BENCHMARK(BM_LoadKsymsThenFindByName)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SortCommand(benchmark::State& state) {
    std::string command = "LC_ALL=C sort -k2,2 --parallel=1 -o /dev/null " + fixture().path;
    for (auto _ : state)
        if (std::system(command.c_str()) != 0) state.SkipWithError("sort failed");
}
BENCHMARK(BM_SortCommand)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// What the pair sort saves: the same names sorted by strcmp through
// pointers to entries scattered over the heap.
void BM_SortNamesThroughPointers(benchmark::State& state) {
    SymTable& table = loaded_table();
    std::vector<const SymEntry*> entries;
    for (int32_t i = 0; i < table.count(); ++i) entries.push_back(&table.by_address(i));
    for (auto _ : state) {
        state.PauseTiming();
        std::vector<const SymEntry*> copy = entries;
        state.ResumeTiming();
        std::sort(copy.begin(), copy.end(), [](const SymEntry* a, const SymEntry* b) {
            return std::strcmp(a->name, b->name) < 0;
        });
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_SortNamesThroughPointers)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FindByAddress(benchmark::State& state) {
    SymTable& table = loaded_table();
    const std::vector<uint64_t>& queries = fixture().addresses;
    std::size_t i = 0;
    for (auto _ : state) {
        const char* name = nullptr;
        uint64_t offset = 0;
        benchmark::DoNotOptimize(table.find_by_address(queries[i], name, offset));
        benchmark::DoNotOptimize(name);
        if (++i == queries.size()) i = 0;
    }
}
BENCHMARK(BM_FindByAddress);

void BM_FindByName(benchmark::State& state) {
    SymTable& table = loaded_table();
    const std::vector<std::string>& queries = fixture().names;
    std::size_t i = 0;
    for (auto _ : state) {
        uint64_t address = 0;
        if (!table.find_by_name(queries[i].c_str(), address)) state.SkipWithError("not found");
        benchmark::DoNotOptimize(address);
        if (++i == queries.size()) i = 0;
    }
}
BENCHMARK(BM_FindByName);

// The search by name as it was: a binary search of the name order with an
// 8-byte prefix key beside each entry, strcmp past the prefix on a tie.
struct PrefixKey {
    uint64_t key;
    const SymEntry* entry;
};

uint64_t prefix_key(const char* name) {
    uint64_t key = 0;
    bool ended = false;
    for (int i = 0; i < 8; ++i) {
        if (!ended && !name[i]) ended = true;
        key = key << 8 | (ended ? 0u : uint8_t(name[i]));
    }
    return key;
}

bool prefix_less(const PrefixKey& a, const PrefixKey& b) {
    if (a.key != b.key) return a.key < b.key;
    if ((a.key & 0xff) == 0) return false;
    return std::strcmp(a.entry->name + 8, b.entry->name + 8) < 0;
}

void BM_FindByNameBinarySearch(benchmark::State& state) {
    SymTable& table = loaded_table();
    std::vector<PrefixKey> order;
    order.reserve(std::size_t(table.count()));
    for (int32_t i = 0; i < table.count(); ++i) {
        const SymEntry& e = table.by_name(i);
        order.push_back({prefix_key(e.name), &e});
    }
    const std::vector<std::string>& queries = fixture().names;
    std::size_t i = 0;
    for (auto _ : state) {
        const char* name = queries[i].c_str();
        SymEntry probe{0, name};
        PrefixKey wanted{prefix_key(name), &probe};
        auto at = std::lower_bound(order.begin(), order.end(), wanted, prefix_less);
        if (at == order.end() || std::strcmp(at->entry->name, name) != 0)
            state.SkipWithError("not found");
        benchmark::DoNotOptimize(at->entry->address);
        if (++i == queries.size()) i = 0;
    }
}
BENCHMARK(BM_FindByNameBinarySearch);

} // namespace

BENCHMARK_MAIN();
