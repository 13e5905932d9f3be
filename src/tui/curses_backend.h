#pragma once
// The real terminal, through curses. Only its source file sees curses.

#include "tui/terminal_backend.h"

#include <memory>

std::unique_ptr<TerminalBackend> make_curses_backend();
