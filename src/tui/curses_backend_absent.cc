// A build without curses: zv still prints (-p), but has no screen to start.

#include "tui/curses_backend.h"

std::unique_ptr<TerminalBackend> make_curses_backend() {
    return nullptr;
}
