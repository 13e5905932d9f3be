#include "base/fatal.h"

#include "base/hooks.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <unistd.h>

void fatal_exit(const char* format, ...) {
    // The screen goes first, so that the message stays readable below it.
    restore_terminal();
    char message[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    std::fflush(stdout);
    std::fprintf(stderr, "zv: %s\n", message);
    std::fflush(stderr);
    save_before_exit();
    std::exit(1);
}

namespace {
void out_of_memory() {
    // Uninstalled first: a failure while ending must not come back here.
    std::set_new_handler(nullptr);
    fatal_exit("out of memory");
}
} // namespace

void install_out_of_memory_handler() {
    std::set_new_handler(out_of_memory);
}
