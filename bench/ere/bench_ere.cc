// ere_search against the C library's regexec (asking for the match position)
// on the same lines and patterns; each iteration searches one line, so the
// time per iteration is the time per line.
#include "ere/ere.h"

#include <benchmark/benchmark.h>

#include <random>
#include <regex.h>
#include <string>
#include <vector>

namespace {

// 64 lines of 60 characters: words, numbers and hex, some of them matching.
std::vector<std::string> make_lines() {
    static const char* kWords[] = {"the",   "quick",    "brown",  "fox",    "jumps",  "over",
                                   "lazy",  "dog",      "foo",    "barqux", "bazqux", "abc123",
                                   "x9",    "deadbeef", "0x1f",   "1234",   "lorem",  "ipsum",
                                   "value", "item42",   "c0ffee", "bar",    "qu",     "zz"};
    // The standard fixes the output of mt19937 for a given seed, so the lines are the same in each
    // run.
    std::mt19937 rng(7);
    std::vector<std::string> lines;
    for (int i = 0; i < 64; ++i) {
        std::string line;
        while (line.size() < 60) {
            line += kWords[rng() % (sizeof kWords / sizeof kWords[0])];
            line += ' ';
        }
        // Words are added until the line has at least 60 characters, then the excess is cut, so a
        // line can end inside a word: 57 characters and "quick " make 63, of which "qui" stays.
        line.resize(60);
        lines.push_back(line);
    }
    return lines;
}

const std::vector<std::string>& lines60() {
    static const std::vector<std::string> lines = make_lines();
    return lines;
}

const std::vector<std::string>& line500() {
    // The text holds no b, so the pattern (a|aa)*b cannot match, while the run of a's can be split
    // in a huge number of ways. A matcher that backtracks would try them one by one.
    static const std::vector<std::string> lines{std::string(500, 'a')};
    return lines;
}

struct Subject {
    const char* name;
    const char* pattern;
    // A function and not the lines themselves, so the table needs no code at start-up and the
    // lines are made when a benchmark first asks for them.
    const std::vector<std::string>& (*lines)();
};

const Subject kSubjects[] = {
    {"literal", "jumps", lines60},
    {"counted", "[a-z]+[0-9]{2,4}", lines60},
    {"alternation", "(foo|bar|baz)qux", lines60},
    {"anchored", "^[0-9a-f]+", lines60},
    {"pathological_500", "(a|aa)*b", line500},
    {"backref", "\\<([a-z]+) \\1\\>", lines60}, // a doubled word
};

void bench_ere(benchmark::State& state, const Subject& subject) {
    int error = 0;
    // Compiled once before the loop, so only searching is timed; a null result leaves the reason
    // in error.
    Ere* e = ere_compile(subject.pattern, 0, &error);
    if (e == nullptr) {
        state.SkipWithError(ere_message(error));
        return;
    }
    const std::vector<std::string>& lines = subject.lines();
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        std::size_t pos = 0, len = 0;
        found += ere_search(e, 0, lines[i].c_str(), 0, &pos, &len, nullptr);
        benchmark::DoNotOptimize(pos);
        // The index wraps round, so a long run visits the lines evenly.
        if (++i == lines.size()) i = 0;
    }
    // The share of searches that matched: if 16 of 64 lines match, whole rounds give 0.25. For one
    // pattern the two engines can be checked against each other by this figure.
    state.counters["matched"] =
        static_cast<double>(found) / static_cast<double>(state.iterations());
    ere_release(e);
}

void bench_glibc(benchmark::State& state, const Subject& subject) {
    regex_t re;
    if (regcomp(&re, subject.pattern, REG_EXTENDED) != 0) {
        state.SkipWithError("regcomp failed");
        return;
    }
    const std::vector<std::string>& lines = subject.lines();
    std::size_t i = 0, found = 0;
    for (auto _ : state) {
        regmatch_t m[1];
        // regexec returns 0 for a match, so the comparison adds 1 for each one. Asking for one
        // regmatch_t gives the position of the whole match only.
        found += regexec(&re, lines[i].c_str(), 1, m, 0) == 0;
        benchmark::DoNotOptimize(m[0].rm_so);
        if (++i == lines.size()) i = 0;
    }
    state.counters["matched"] =
        static_cast<double>(found) / static_cast<double>(state.iterations());
    regfree(&re);
}

// The initialiser runs before main, so the benchmarks are registered, in pairs such as ere/literal
// and glibc/literal, by the time the library looks for them.
const bool kRegistered = [] {
    for (const Subject& s : kSubjects) {
        benchmark::RegisterBenchmark((std::string("ere/") + s.name).c_str(), bench_ere, s);
        benchmark::RegisterBenchmark((std::string("glibc/") + s.name).c_str(), bench_glibc, s);
    }
    return true;
}();

} // namespace

BENCHMARK_MAIN();
