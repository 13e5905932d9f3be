// The cost of reading a large initialisation file: the whole parse, and as
// lower bounds the line reading and the lexing of the same text.

#include <benchmark/benchmark.h>

#include <sstream>
#include <string>

#include "defs/lexer.h"
#include "defs/parser.h"

namespace {

constexpr int def_count = 5000;
constexpr int fields_per_def = 20;

// Defs of 20 fields in the forms a real file uses: plain numbers, arrays,
// attributes, a pointer, a buffer, an expression and a nested union.
const std::string& generated_file() {
    // Generated on the first call and kept, so the three benchmarks work on the same text and none
    // of them times its making.
    static const std::string text = [] {
        // The map comes ahead of the defs because the bits fields below refer to colour by name.
        std::string t = "align n32 4\nmap colour { \"red\" 0 \"green\" . \"blue\" . }\n";
        // Reserving 8 MiB up front keeps the many small appends from moving the text again and
        // again.
        t.reserve(8 << 20);
        for (int d = 0; d < def_count; ++d) {
            t += "def node" + std::to_string(d) + " {\n";
            for (int f = 0; f < fields_per_def; ++f) {
                std::string name = "\"field_" + std::to_string(f) + "\"";
                // With 20 fields per def the remainder runs through the forms twice.
                switch (f % 10) {
                case 0:
                    t += "  n32 " + name + "\n";
                    break;
                case 1:
                    t += "  n16 dec signed " + name + "\n";
                    break;
                case 2:
                    t += "  4 n8 asc " + name + "\n";
                    break;
                case 3:
                    t += "  n32 ptr node0 null " + name + "\n";
                    break;
                case 4:
                    t += "  buf 16 zterm asc " + name + "\n";
                    break;
                case 5:
                    t += "  expr \"len * 2\" " + name + "\n";
                    break;
                case 6:
                    t += "  union { n8 " + name + " n16 be \"alt_" + std::to_string(f) + "\" }\n";
                    // The union holds two members and so uses up two field numbers: after field_6
                    // and alt_6 the loop goes on at 8. This keeps the count at 20 per def and
                    // leaves the default form to 9 and 19.
                    f++;
                    break;
                case 8:
                    t += "  n8 bits 5:3 map colour " + name + "\n";
                    break;
                default:
                    t += "  n64 hex valid \". != 0\" " + name + "\n";
                    break;
                }
            }
            t += "}\n";
        }
        return t;
    }();
    return text;
}

void BM_ReadLines(benchmark::State& state) {
    const std::string& text = generated_file();
    for (auto _ : state) {
        // A stream is used up by one pass, so each iteration makes its own, and copying the text
        // into it is part of the time.
        std::istringstream in(text);
        // getline fails on a line that does not fit and the loop would then end early; the
        // generated lines are all far shorter than 501 characters.
        char line[502];
        std::size_t n = 0;
        while (in.getline(line, sizeof line)) ++n;
        benchmark::DoNotOptimize(n);
    }
    // The three benchmarks report bytes by the same formula, so their rates can be compared
    // directly.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ReadLines)->Unit(benchmark::kMillisecond);

void BM_LexInitFile(benchmark::State& state) {
    const std::string& text = generated_file();
    for (auto _ : state) {
        std::istringstream in(text);
        Diagnostics messages;
        Lexer lexer(in, messages, "bench.ini");
        Sym s;
        std::size_t n = 0;
        // The end-of-file symbol is counted as well, since the test comes after the count.
        do {
            lexer.next_symbol(s);
            ++n;
        } while (s.kind != k_eof);
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_LexInitFile)->Unit(benchmark::kMillisecond);

void BM_ParseInitFile(benchmark::State& state) {
    const std::string& text = generated_file();
    for (auto _ : state) {
        state.PauseTiming();
        // The defs of the previous iteration are cleared off the clock, so each parse defines the
        // same 5000 names afresh.
        reset_def_tables();
        state.ResumeTiming();
        std::istringstream in(text);
        std::ostringstream messages;
        Parser parser(in, messages, "bench.ini");
        if (!parser.parse_file()) state.SkipWithError("parse failed");
    }
    // 5000 defs of 20 fields make 100000, with the two members of a union counted separately.
    state.counters["fields"] = double(def_count * fields_per_def);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_ParseInitFile)->Unit(benchmark::kMillisecond);

} // namespace
