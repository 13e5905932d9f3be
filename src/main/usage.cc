/*
 * Prints the command-line help to standard error and ends the process with status 1. The text is a
 * table written in order, in which a null entry marks the one line that has to be formatted
 * because it carries a number. The terminal is restored and standard output flushed before the
 * first line goes out, so the help follows earlier output on a normal screen.
 */
#include "main/usage.h"

#include "base/hooks.h"

#include <cstdio>
#include <cstdlib>

namespace {
// The highest number, not a count: 0 to 3 makes four schemes.
constexpr unsigned highest_colour_scheme = 3;

constexpr const char* usage_lines[] = {
    "usage: zv [-i inifile] {-I incpath} {-D symbol} {-S name=val}",
    "          { [-s s1[-s2]] [-d defn] [-a addr] [-f field] }",
    "          {-Y symfmt} {-y symfile[@bias]} [-C dx]",
    "          [-w width] [-h height] [-c colscheme] [-p] [-r] [-v viewflags]",
    "          [-g] [-A size] [--] { binfile[@addr] | mx![args[@addr]] }",
    "flags: -i inifile       override default initialisation file",
    "       -I incpath       append include path(s) for use by inifile",
    "       -D symbol        pre-$define symbol(s) for use by inifile",
    "       -S name=val      set constant name to be value",
    "       -s s1-s2         set sessions following -d, -a, -f and -p apply to",
    "       -d defn          initial definition to use (default: main)",
    "       -a addr          initial address to use (default: 0)",
    "       -f field         field name within defn (list link, or array to expand)",
    "       -Y symfmt        symbol table format",
    "       -y symfile@bias  input symbol table file(s) (with optional biases)",
    "       -C dx            code disassembler extension",
    nullptr, // the colour scheme line, written with its number
    "       -p               print data to stdout, non-interactive",
    "       -r               restricted mode, no shelling out allowed",
    "       -v viewflags     combinations of A,O,L,I,a,e,b,o,d,h,j,+,-",
    "       -g               perform seg:off->physical mapping on all addresses",
    "       -A size          address space size (8 to 64, default: 32)",
    "       binfile@addr     binary file(s) (with optional address, default: 0)",
    "       mx!args@addr     memory extension with arguments (and optional address)",
};
// The null entry counts too, since it also prints one line.
static_assert(sizeof usage_lines / sizeof usage_lines[0] == 24);
} // namespace

void show_usage() {
    restore_terminal();
    std::fflush(stdout);
    for (const char* line : usage_lines) {
        if (line)
            std::fprintf(stderr, "%s\n", line);
        else
            std::fprintf(stderr,
                         "       -c colscheme     set colour scheme (0 to %u, default: 0)\n",
                         highest_colour_scheme);
    }
    std::fflush(stderr);
    // Exit handlers still run here, so the reset registered by create_process_objects takes place.
    std::exit(1);
}
