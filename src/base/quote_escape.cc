/*
 * Counts the quotes first, so one reservation holds the whole result: a"b has length 3 and yields
 * 4 characters.
 */
#include "base/quote_escape.h"

#include <algorithm>
#include <cstring>
#include <string>

SharedStr quote_escape(const char* text) {
    std::size_t n = std::strlen(text);
    std::string out;
    out.reserve(n + std::count(text, text + n, '"'));
    for (const char* p = text; *p; ++p) {
        if (*p == '"') out += '\\';
        out += *p;
    }
    return SharedStr(out.data(), out.size());
}
