// Disassembling 1 MiB of x86-64 code line by line: through zvcapstone.so,
// loaded as -C capstone and reading zv's address space byte by byte, against
// Capstone's own loop over the same bytes (with the instruction detail the
// extension needs for references, and without it).
#include "host/host_files.h"
#include "mem/address_space.h"
#include "sym/dis_ext.h"

#include <benchmark/benchmark.h>
#include <capstone/capstone.h>
#include <elf.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// Both sides disassemble at this address, so branch targets in the texts come from the same base.
constexpr uint64_t code_base = 0x400000;
constexpr std::size_t code_size = 1 << 20;

// The .text of this executable, repeated to 1 MiB: compiler output of
// every kind, not a synthetic pattern.
std::vector<uint8_t> own_text() {
    std::ifstream in("/proc/self/exe", std::ios::binary);
    // The whole executable is held in memory, because the headers and sections below are found by
    // their file offsets.
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    Elf64_Ehdr eh;
    std::memcpy(&eh, file.data(), sizeof eh);
    // Section headers lie e_shentsize bytes apart from e_shoff on. Copying one out with memcpy
    // avoids reading a struct at an address that may not be aligned for it.
    auto section = [&](int i) {
        Elf64_Shdr sh;
        std::memcpy(&sh, file.data() + eh.e_shoff + std::size_t(i) * eh.e_shentsize, sizeof sh);
        return sh;
    };
    // Section names are offsets into a string table, which is itself the section numbered
    // e_shstrndx.
    const char* names =
        reinterpret_cast<const char*>(file.data() + section(eh.e_shstrndx).sh_offset);
    for (int i = 0; i < eh.e_shnum; ++i) {
        Elf64_Shdr sh = section(i);
        if (std::strcmp(names + sh.sh_name, ".text") != 0) continue;
        std::vector<uint8_t> code;
        while (code.size() < code_size) {
            // The last copy is cut to fit, so the result is exactly 1 MiB: a .text of 300 KiB goes
            // in three times whole and then with its first 124 KiB.
            std::size_t n = std::min<std::size_t>(sh.sh_size, code_size - code.size());
            code.insert(code.end(), file.begin() + long(sh.sh_offset),
                        file.begin() + long(sh.sh_offset + n));
        }
        return code;
    }
    std::abort();
}

struct Fixture {
    // Filled by its initialiser before the constructor body runs, which then writes it to the
    // file.
    std::vector<uint8_t> code = own_text();
    std::string path;

    Fixture() {
        std::FILE* f = make_temp_file(path, "wb");
        if (!f || std::fwrite(code.data(), 1, code.size(), f) != code.size()) std::abort();
        // Closing flushes the buffered bytes, which must be in the file before the address space
        // loads it by its path.
        std::fclose(f);
        SharedStr message;
        // The address is written in decimal after the @, so 0x400000 becomes 4194304.
        std::string argument = path + "@" + std::to_string(code_base);
        if (!address_space().add_memory_argument(argument.c_str(), message)) std::abort();
    }
    ~Fixture() { std::remove(path.c_str()); }
};

// The code is placed in the address space once, on the first call; the benchmarks share it, and
// the file is removed at exit.
Fixture& fixture() {
    static Fixture f;
    return f;
}

bool read_for_disassembler(uint64_t address, uint8_t* byte) {
    return address_space().fetch_byte(address, *byte);
}

void BM_ThroughInterface(benchmark::State& state) {
    // Called for its effect: the code has to be in the address space before the first byte is
    // fetched.
    fixture();
    DisExt* dis = load_disassembler("capstone", read_for_disassembler);
    // A message means that the extension could not be used; only this benchmark is skipped and the
    // others still run.
    if (!dis->message.empty()) {
        state.SkipWithError(dis->message.c_str());
        return;
    }
    char text[zvdis_text_max + 1];
    std::size_t lines = 0;
    for (auto _ : state) {
        // Set back for each pass, so the counter gives the lines of one pass and not their total.
        lines = 0;
        for (uint64_t at = code_base; at < code_base + code_size; ++lines) {
            uint64_t length = 0;
            if (!dis->disassemble(at, length, text)) break;
            benchmark::DoNotOptimize(text);
            // A length of zero still moves on by one byte, otherwise the loop would stay at the
            // same address for good.
            at += length ? length : 1;
        }
    }
    state.counters["lines"] = double(lines);
    state.SetBytesProcessed(int64_t(state.iterations() * code_size));
    release_disassembler();
}

void capstone_loop(benchmark::State& state, bool detail) {
    const std::vector<uint8_t>& code = fixture().code;
    csh handle;
    if (cs_open(CS_ARCH_X86, CS_MODE_64, &handle) != CS_ERR_OK) std::abort();
    // This has to come before cs_malloc, which allocates room for the detail only when the option
    // is already on.
    cs_option(handle, CS_OPT_DETAIL, detail ? CS_OPT_ON : CS_OPT_OFF);
    cs_insn* insn = cs_malloc(handle);
    char text[zvdis_text_max + 1];
    std::size_t lines = 0;
    for (auto _ : state) {
        lines = 0;
        const uint8_t* p = code.data();
        std::size_t size = code.size();
        uint64_t address = code_base;
        while (size > 0) {
            // On success Capstone itself moves p, size and address past the instruction.
            if (cs_disasm_iter(handle, &p, &size, &address, insn)) {
                std::snprintf(text, sizeof text, "%s %s", insn->mnemonic, insn->op_str);
                benchmark::DoNotOptimize(text);
            } else {
                // On failure nothing has moved, so one byte is skipped by hand and counted as a
                // line, much as the loop through the extension does for a zero length.
                ++p, --size, ++address;
            }
            ++lines;
        }
    }
    state.counters["lines"] = double(lines);
    state.SetBytesProcessed(int64_t(state.iterations() * code_size));
    // The instruction goes back before its handle is closed.
    cs_free(insn, 1);
    cs_close(&handle);
}

void BM_CapstoneLoopWithDetail(benchmark::State& state) {
    capstone_loop(state, true);
}
void BM_CapstoneLoopWithoutDetail(benchmark::State& state) {
    capstone_loop(state, false);
}

BENCHMARK(BM_ThroughInterface)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CapstoneLoopWithDetail)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CapstoneLoopWithoutDetail)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
