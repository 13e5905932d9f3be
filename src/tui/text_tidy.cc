/*
 * Edits C strings byte by byte, without allocating.
 */
#include "tui/text_tidy.h"

#include "base/char_class.h"

#include <cstring>

void lower_case(char* text) {
    for (; *text; ++text)
        if (is_upper(static_cast<unsigned char>(*text))) *text = char(*text - 'A' + 'a');
}

void trim_copy(char* dest, const char* text, int max) {
    std::size_t length = std::strlen(text);
    // Stopping at length 1 makes a text of three spaces come out as one.
    while (length > 1 && *text == ' ') {
        ++text;
        --length;
    }
    while (length > 1 && text[length - 1] == ' ') --length;
    if (max < 0) max = 0;
    // Cutting after the trim means leading spaces do not use up `max`.
    if (length > std::size_t(max)) length = std::size_t(max);
    std::memcpy(dest, text, length);
    dest[length] = '\0';
}
