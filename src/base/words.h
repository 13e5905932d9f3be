#pragma once
// Whitespace-delimited words of option and argument texts.

#include <string>

#include "base/char_class.h"

inline const char* skip_space(const char* p) {
    while (is_space_char(*p)) ++p;
    return p;
}

// The first whitespace-delimited word of `text`; empty when there is none.
inline std::string first_word(const char* text) {
    text = skip_space(text);
    const char* end = text;
    while (*end && !is_space_char(*end)) ++end;
    return std::string(text, end);
}
