#include "base/hooks.h"

namespace {
RestoreTerminalHook restore_hook = nullptr;
InterruptedHook interrupted_hook = nullptr;
} // namespace

void set_restore_terminal_hook(RestoreTerminalHook hook) {
    restore_hook = hook;
}
void set_interrupted_hook(InterruptedHook hook) {
    interrupted_hook = hook;
}

void restore_terminal() {
    if (restore_hook) restore_hook();
}

bool interrupted() {
    return interrupted_hook && interrupted_hook();
}
