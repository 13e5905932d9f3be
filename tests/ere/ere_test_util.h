// Helpers shared by the engine's tests.
#pragma once

#include "ere/ere.h"

#include <cstdio>
#include <memory>
#include <string>

struct EreDeleter {
    void operator()(Ere* e) const { ere_release(e); }
};
using ErePtr = std::unique_ptr<Ere, EreDeleter>;

inline ErePtr compile(const std::string& pattern, int flags = 0, int* error = nullptr) {
    int code = -1;
    ErePtr e(ere_compile(pattern.c_str(), flags, &code));
    if (error != nullptr) *error = code;
    return e;
}

// "(start,end)" of the match, or "-" when there is none; "error N" when the
// pattern does not compile.
// "(a,b)"; built without operator+ on temporaries, which g++ 12 warns about
// wrongly (-Wrestrict) once inlined.
inline std::string span_text(std::size_t a, std::size_t b) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "(%zu,%zu)", a, b);
    return buf;
}

inline std::string match(const std::string& pattern, const std::string& text, int cflags = 0,
                         int sflags = 0, std::size_t offset = 0) {
    int error = 0;
    ErePtr e = compile(pattern, cflags, &error);
    if (!e) return std::string("error ").append(std::to_string(error));
    std::size_t pos = 0, len = 0;
    if (!ere_search(e.get(), sflags, text.c_str(), offset, &pos, &len, nullptr)) return "-";
    return span_text(pos, pos + len);
}
