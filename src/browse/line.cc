/*
 * Supplies the defaults of a plain line: empty texts and Alt+T toggling the tag.
 */
#include "browse/line.h"

#include "tui/key_codes.h"

SharedStr Line::text() const {
    return SharedStr();
}

SharedStr Line::key_hints() const {
    return SharedStr();
}

int32_t Line::handle_key(int key) {
    if (key != key_alt_letter('T')) return 0;
    tagged = !tagged;
    return 1;
}
