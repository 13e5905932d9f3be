// The costs of a panel that the user feels: one full redraw of a large
// screen, a sort and a find-next over 65,536 lines; each beside the plain
// tool that does the same work.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "base/hooks.h"
#include "base/settings.h"
#include "browse/line_text.h"
#include "browse/panel.h"
#include "browse/panel_data_members.h"
#include "browse/panel_state.h"
#include "defs/model.h"
#include "defs/parser.h"
#include "mem/address_space.h"
#include "support/temp_path.h"
#include "support/test_bytes.h"
#include "tui/memory_backend.h"
#include "tui/screen.h"

namespace {

constexpr int screen_width = 240;
constexpr int screen_height = 150;
constexpr int member_count = 150;
// The last of these lines has index 65535, which is where BM_FindNextEre expects the find to stop.
constexpr int big_panel_lines = 65536;

// An in-memory screen of the given size for the whole benchmark.
class Screen {
  public:
    // The backend has to be installed before screen_start, so that the screen starts on memory and
    // not on a terminal.
    Screen(int columns, int lines) : backend_(columns, lines) {
        install_backend(&backend_);
        if (!screen_start(0, 0)) std::abort();
    }
    // The reverse order of the constructor: the screen stops while its backend is still installed,
    // and the global pointer is cleared before backend_ is destroyed.
    ~Screen() {
        screen_stop();
        install_backend(nullptr);
    }
    MemoryBackend& backend() { return backend_; }

  private:
    MemoryBackend backend_;
};

// A def of 150 fields, pointers and expressions by turns, over placed
// bytes.
Defn* members_def() {
    // Built once and shared by both members benchmarks; building it again would place a second
    // section at 0x1000 and define rec twice.
    static Defn* def = [] {
        std::string text = "def rec {\n";
        for (int i = 0; i < member_count; ++i) {
            const std::string n = std::to_string(i);
            if (i % 2 == 0) {
                text += "  n32 hex ptr rec \"ptr_" + n + "\"\n";
            } else {
                // An odd field computes with the pointer just before it: i = 1 gives the
                // expression ptr_0 * 3 + 1 under the name sum_1.
                text += "  expr \"ptr_" + std::to_string(i - 1) + " * 3 + " + n + "\" dec \"sum_" +
                        n + "\"\n";
            }
        }
        text += "}\n";
        Parser parser{std::string_view(text)};
        if (!parser.parse_file()) std::abort();
        std::vector<uint8_t> bytes(4 * member_count);
        // The cast keeps the low eight bits, so i = 7 gives 259 and stores 3.
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 37);
        address_space().sections.append(new TestBytes(0x1000, bytes));
        return find_def("rec");
    }();
    return def;
}

void BM_DrawMembersPanel(benchmark::State& state) {
    Screen screen(screen_width, screen_height);
    // Made once outside the loop, at the address where members_def placed its bytes, so that only
    // drawing is timed.
    PanelDataMembers panel(0x1000, members_def());
    for (auto _ : state) {
        panel.draw_title();
        panel.draw_hints();
        panel.draw_lines();
        benchmark::DoNotOptimize(screen.backend().look_at(3, 0));
    }
}
BENCHMARK(BM_DrawMembersPanel)->Unit(benchmark::kMicrosecond);

void BM_SnprintfGrid(benchmark::State& state) {
    PanelDataMembers panel(0x1000, members_def());
    std::vector<std::string> texts;
    // The texts are copied out before timing starts, so the loop below measures formatting and not
    // the computing of values.
    for (const Line* line : panel.lines) texts.emplace_back(line->text().c_str());
    std::vector<char> grid(std::size_t(screen_width) * screen_height + 1);
    for (auto _ : state) {
        for (int r = 0; r < screen_height && r < int(texts.size()); ++r) {
            // Width and precision are both 240, so a short text is padded and a long one cut. The
            // size of 241 leaves room for the terminating zero, which falls on the first cell of
            // the next row and is overwritten by that row; after row 149 it falls on the extra
            // byte of the grid.
            std::snprintf(&grid[std::size_t(r) * screen_width], screen_width + 1, "%-*.*s",
                          screen_width, screen_width, texts[std::size_t(r)].c_str());
        }
        benchmark::DoNotOptimize(grid.data());
    }
}
BENCHMARK(BM_SnprintfGrid)->Unit(benchmark::kMicrosecond);

// 65,536 texts in no order, written once to a file for the tools.
const std::vector<std::string>& big_texts() {
    static const std::vector<std::string> texts = [] {
        std::vector<std::string> t;
        uint32_t x = 12345;
        char buf[64];
        for (int i = 0; i < big_panel_lines; ++i) {
            // A linear congruential step modulo 2^32 by unsigned wrap-around; the fixed start
            // value gives the same texts in each run.
            x = x * 1103515245u + 12345u;
            std::snprintf(buf, sizeof buf, "entry %08x value %u", x, x >> 7);
            t.emplace_back(buf);
        }
        // The one text that find_ere matches, put last so that a search from the top has to pass
        // all the others.
        t.back() = "the last entry";
        return t;
    }();
    return texts;
}

// The texts as a temporary file, removed at exit.
class BigFile {
  public:
    BigFile() {
        // mkstemp writes the final name into its argument, so the template has to be a writable
        // buffer.
        std::vector<char> name = temp_template("zv_bench_panels_");
        const int fd = mkstemp(name.data());
        if (fd < 0) std::abort();
        close(fd);
        path = name.data();
        // The stream is closed when the constructor ends, so the texts are flushed before a
        // command can open the file.
        std::ofstream out(path);
        for (const std::string& t : big_texts()) out << t << '\n';
    }
    ~BigFile() { unlink(path.c_str()); }
    // A copy would unlink the same path a second time, and the first to go would take the file
    // from the other.
    BigFile(const BigFile&) = delete;
    BigFile& operator=(const BigFile&) = delete;

    std::string path;
};

const std::string& big_file() {
    static const BigFile file;
    return file.path;
}

std::unique_ptr<Panel> big_panel() {
    auto p = std::make_unique<Panel>("big");
    for (const std::string& t : big_texts()) p->add_line(new LineText(t.c_str()));
    return p;
}

// A command that fails ends the process, so that a missing tool is not timed as a very fast one.
void run(const std::string& command) {
    if (std::system(command.c_str()) != 0) std::abort();
}

void BM_SortPanel(benchmark::State& state) {
    Screen screen(80, 24);
    auto panel = big_panel();
    // Panels handed to the hook are deleted at once, so they do not pile up over the iterations.
    // The hook is global and is cleared again after the loop.
    hooks().push_panel = [](Panel* made) { delete made; };
    for (auto _ : state) {
        // Empty pattern, ascending, textual.
        screen.backend().input.type("\r\r\r");
        panel->handle_key('S');
    }
    hooks().push_panel = nullptr;
}
BENCHMARK(BM_SortPanel)->Unit(benchmark::kMillisecond);

void BM_SortCommand(benchmark::State& state) {
    // LC_ALL=C makes sort compare plain bytes. The time includes starting a shell and reading the
    // file.
    const std::string command = "LC_ALL=C sort '" + big_file() + "' > /dev/null";
    for (auto _ : state) run(command);
}
BENCHMARK(BM_SortCommand)->Unit(benchmark::kMillisecond);

constexpr const char* find_ere = "l[aeiou]st +en";

void BM_FindNextEre(benchmark::State& state) {
    Screen screen(80, 24);
    auto panel = big_panel();
    // The setting is shared by the whole process, so it is switched on before the pattern is set
    // and off again after the loop.
    settings().ere_search = true;
    std::string message;
    if (!panel_state().find_pattern.set(find_ere, message)) std::abort();
    for (auto _ : state) {
        (void)panel->set_current(0, 21);
        panel->handle_key('n');
        if (panel->current() != big_panel_lines - 1) std::abort();
    }
    settings().ere_search = false;
}
BENCHMARK(BM_FindNextEre)->Unit(benchmark::kMillisecond);

void BM_GrepCount(benchmark::State& state) {
    const std::string command =
        std::string("grep -E -c '") + find_ere + "' '" + big_file() + "' > /dev/null";
    // The single match is on the last line, so grep reads the whole file and exits with 0, as run
    // requires.
    for (auto _ : state) run(command);
}
BENCHMARK(BM_GrepCount)->Unit(benchmark::kMillisecond);

} // namespace
