// Key to screen: Down and PgDn on a 150-line in-memory screen of a members
// panel of `expr` fields, each key dispatched and followed by the redraw
// the main loop makes (status line cleared, dispatch_key, then
// draw_current_panel, the parked cursor and the refresh). Down is timed
// apart where it moves only the highlight and where it scrolls the view.
// Beside them, in the same run: the same screen written from texts made
// beforehand, the part of a redraw that is not computing values. Each key
// also gives its heap allocations and the process's peak resident memory.

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "alloc_count.h"
#include "browse/browser.h"
#include "browse/browser_seams.h"
#include "browse/panel.h"
#include "defs/model.h"
#include "defs/parser.h"
#include "mem/address_space.h"
#include "support/test_bytes.h"
#include "tui/colour_schemes.h"
#include "tui/key_codes.h"
#include "tui/memory_backend.h"
#include "tui/screen.h"

namespace {

constexpr int screen_width = 160;
constexpr int screen_height = 150;
constexpr int line_rows = screen_height - first_line_row;
// Eight screens of lines, so that Down scrolls for a long way and PgDn
// turns whole pages several times before the end.
constexpr int field_count = 8 * line_rows;
constexpr uint64_t base = 0x1000;
constexpr int status_row = 2;

// Each field reads its own word of memory and computes with it, in hex and
// decimal by turns.
std::string definitions() {
    std::string text = "def main {\n";
    for (int i = 0; i < field_count; ++i) {
        const std::string n = std::to_string(i);
        text += "  expr \"[n32 . + " + std::to_string(4 * i) + "] * 3 + " + n + "\" " +
                (i % 2 ? "dec" : "hex") + " \"value_" + n + "\"\n";
    }
    return text + "}\n";
}

// The browser's ten sessions on def main at `base`, on an in-memory screen.
class Browser {
  public:
    Browser() : backend_(screen_width, screen_height) {
        const std::string text = definitions();
        Parser parser{std::string_view(text)};
        if (!parser.parse_file()) std::abort();
        std::vector<uint8_t> bytes(4 * field_count);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 37 + 11);
        address_space().sections.append(new TestBytes(base, bytes));
        install_backend(&backend_);
        if (!screen_start(0, 0)) std::abort();
        BrowserStart start;
        for (BrowserSession& s : start.sessions) {
            s.def = find_def("main");
            s.address = base;
        }
        start_sessions(start);
        if (panel().line_count() != field_count) std::abort();
        draw_current_panel(panel());
        refresh_screen();
        // Every field shows a value, none "???".
        if (backend_.screen_text().find("???") != std::string::npos) std::abort();
    }
    ~Browser() {
        delete_all_sessions();
        remove_push_hook();
        screen_stop();
        install_backend(nullptr);
    }
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    // One key as the main loop handles it once get_key has returned it, up
    // to the refresh that puts the new screen out.
    static void press(int key) {
        move_to_row(status_row);
        set_attribute(bar_colour());
        clear_to_eol();
        if (!dispatch_key(key)) std::abort();
        if (Panel* top = current_panel()) draw_current_panel(*top);
        set_cursor_mode(cursor_parked);
        refresh_screen();
    }
    static Panel& panel() { return *current_panel(); }
    MemoryBackend& backend() { return backend_; }

  private:
    MemoryBackend backend_;
};

Browser& browser() {
    static Browser b;
    return b;
}

long peak_rss_kib() {
    struct rusage ru;
    getrusage(RUSAGE_SELF, &ru);
    return ru.ru_maxrss;
}

// Times `key` alone; `ready` says whether the panel is where the key
// should be measured, `reset` (untimed, through keys too) puts it there.
template <class Ready, class Reset>
void time_key(benchmark::State& state, int key, Ready ready, Reset reset) {
    Browser& b = browser();
    Panel& panel = Browser::panel();
    reset(panel);
    uint64_t allocations = 0;
    for (auto _ : state) {
        if (!ready(panel)) reset(panel);
        const uint64_t before = allocation_count();
        const auto start = std::chrono::steady_clock::now();
        Browser::press(key);
        const auto end = std::chrono::steady_clock::now();
        allocations += allocation_count() - before;
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
    benchmark::DoNotOptimize(b.backend().look_at(first_line_row, 0));
    state.counters["allocs"] =
        benchmark::Counter(double(allocations), benchmark::Counter::kAvgIterations);
    state.counters["peak_rss_MiB"] = double(peak_rss_kib()) / 1024;
}

void home(Panel&) {
    Browser::press(key_home);
}

// The current line on the last row, the view at the top: every Down from
// here scrolls.
void home_then_bottom_row(Panel& panel) {
    Browser::press(key_home);
    while (panel.current() < line_rows - 1) Browser::press(key_down);
}

void BM_DownInView(benchmark::State& state) {
    time_key(
        state, key_down, [](const Panel& p) { return p.current() < line_rows - 1; }, home);
}
BENCHMARK(BM_DownInView)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_DownScrolling(benchmark::State& state) {
    time_key(
        state, key_down,
        [](const Panel& p) {
            return p.current() == p.top() + line_rows - 1 && p.current() < field_count - 1;
        },
        home_then_bottom_row);
}
BENCHMARK(BM_DownScrolling)->UseManualTime()->Unit(benchmark::kMicrosecond);

void BM_PgDn(benchmark::State& state) {
    time_key(
        state, key_pgdn, [](const Panel& p) { return p.top() + line_rows < field_count; }, home);
}
BENCHMARK(BM_PgDn)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The screen of a full redraw from texts made beforehand: the rows, the
// title and hints rows and the refresh, without computing a value.
void BM_ScreenFromTexts(benchmark::State& state) {
    Browser& b = browser();
    home(Browser::panel());
    std::vector<std::string> rows;
    for (int r = 0; r < screen_height; ++r) rows.push_back(b.backend().row_text(r));
    const uint64_t before = allocation_count();
    for (auto _ : state) {
        for (int r = 0; r < screen_height; ++r) {
            if (r == status_row) continue;
            move_to_row(r);
            set_attribute(bar_colour());
            put_line(rows[std::size_t(r)].c_str());
        }
        set_cursor_mode(cursor_parked);
        refresh_screen();
    }
    benchmark::DoNotOptimize(b.backend().look_at(first_line_row, 0));
    state.counters["allocs"] =
        benchmark::Counter(double(allocation_count() - before), benchmark::Counter::kAvgIterations);
    state.counters["peak_rss_MiB"] = double(peak_rss_kib()) / 1024;
}
BENCHMARK(BM_ScreenFromTexts)->Unit(benchmark::kMicrosecond);

} // namespace
