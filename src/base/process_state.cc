/*
 * Keeps the reset functions in a vector built on first use, so registering works even during
 * static initialisation.
 */
#include "base/process_state.h"

#include <vector>

namespace {
std::vector<void (*)()>& resets() {
    static std::vector<void (*)()> registered;
    return registered;
}
} // namespace

void on_process_reset(void (*reset)()) {
    resets().push_back(reset);
}

void reset_process_state() {
    for (auto it = resets().rbegin(); it != resets().rend(); ++it) (*it)();
}
