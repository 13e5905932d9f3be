#include "browse/line.h"

namespace {
// Alt+T: Alt adds 0x4000 to the upper-case letter.
constexpr int key_alt_t = 0x4000 + 'T';
} // namespace

SharedStr Line::text() const {
    return SharedStr();
}

SharedStr Line::key_hints() const {
    return SharedStr();
}

int32_t Line::handle_key(int key) {
    if (key != key_alt_t) return 0;
    tagged = !tagged;
    return 1;
}
