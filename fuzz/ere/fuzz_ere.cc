// libFuzzer target: compile a pattern and search a text with it.
// Input: one byte of flags, the pattern up to the first newline, the text.
// Flags: bit 0 compile case-insensitively, bits 1-2 the search flags, bit 3
// ask for captures, bits 4-7 the search offset.
#include "ere/ere.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Longer texts find little more and slow every search down.
constexpr std::size_t kMaxText = 48;

void check(bool ok) {
    if (!ok) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const int flags = data[0];
    const char* rest = reinterpret_cast<const char*>(data + 1);
    const std::size_t rest_size = size - 1;
    const char* newline = static_cast<const char*>(std::memchr(rest, '\n', rest_size));
    const std::size_t pattern_size = newline ? static_cast<std::size_t>(newline - rest) : rest_size;
    const std::string pattern(rest, pattern_size);
    std::string text = newline ? std::string(newline + 1, rest + rest_size) : std::string("");
    text = text.c_str(); // the engine reads up to the NUL

    int error = -1;
    Ere* e = ere_compile(pattern.c_str(), flags & 1, &error);
    if (e == nullptr) {
        check(error >= 1 && error <= 21);
        check(std::strlen(ere_message(error)) > 0);
        return 0;
    }
    check(error == 0);
    if (text.size() > kMaxText) text.resize(kMaxText);

    const int sflags = (flags >> 1) & 3;
    const std::size_t offset = static_cast<std::size_t>(flags >> 4);
    std::size_t pos = 0, len = 0;
    const bool found = ere_search(e, sflags, text.c_str(), offset, &pos, &len, nullptr);
    if (found) {
        check(pos >= offset && pos + len <= text.size());
        check(len >= ere_min_length(e));
    }
    if (flags & 8) {
        EreCaptures c;
        std::size_t pos2 = 0, len2 = 0;
        const bool again = ere_search(e, sflags, text.c_str(), offset, &pos2, &len2, &c);
        check(again == found);
        if (found) {
            check(pos2 == pos && len2 == len);
            check(c.count >= 0 && c.count <= 9);
            for (int i = 0; i < c.count; ++i)
                check(c.span[i].offset + c.span[i].length <= text.size());
        }
    }
    ere_release(e);
    return 0;
}
