#include "base/process_state.h"

#include <vector>

namespace {
// Never destroyed: the resets run from an exit handler, and the objects
// that register here are themselves destroyed by exit handlers, in an order
// the registry must not depend on.
std::vector<void (*)()>& resets() {
    static auto* registered = new std::vector<void (*)()>;
    return *registered;
}
} // namespace

void on_process_reset(void (*reset)()) {
    resets().push_back(reset);
}

void reset_process_state() {
    for (auto it = resets().rbegin(); it != resets().rend(); ++it) (*it)();
}
