/*
 * Formats one slide matcher by looking its pattern up on each call, so a changed pattern shows at
 * the next redraw.
 */
#include "browse/line_slide_matcher.h"

#include "tui/data_commands.h"
#include "tui/slide_matchers.h"

#include <cstdio>
#include <string>

SharedStr LineSlideMatcher::text() const {
    char number[16];
    std::snprintf(number, sizeof number, "%2u : ", unsigned(matcher + 1));
    std::string shown = number;
    const SearchPattern& pattern = slide_matcher(int(matcher));
    if (!pattern.is_set()) return SharedStr((shown + "disabled :").c_str());
    // Both choices have equal width here and below, which keeps the pattern texts aligned.
    shown += pattern.has_ere() ? "ERE " : "    ";
    shown += pattern.case_sensitive() ? "     : " : "I    : ";
    shown += pattern.text();
    return SharedStr(shown.c_str());
}

int32_t LineSlideMatcher::handle_key(int key) {
    if (key != '=') return Line::handle_key(key);
    give_slide_matcher(int(matcher));
    return 1;
}
