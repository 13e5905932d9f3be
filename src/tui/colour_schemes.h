#pragma once
// The four colour schemes: the attribute word of each colour role. An
// attribute word holds the foreground in bits 0-2, the background in bits
// 4-6 and, for terminals without colour, an emphasis class in bits 8-10.

#include <array>

enum class ColourRole { normal, cursor, bar, choice, tag };

inline constexpr std::array<std::array<int, 5>, 4> colour_schemes = {{
    {0x007, 0x217, 0x246, 0x070, 0x206},
    {0x270, 0x030, 0x017, 0x257, 0x071},
    {0x017, 0x147, 0x131, 0x070, 0x116},
    {0x007, 0x370, 0x370, 0x007, 0x370},
}};

// The word of `role` in the scheme that Settings.colour_scheme picks.
int colour_of(ColourRole role);
inline int normal_colour() {
    return colour_of(ColourRole::normal);
}
inline int cursor_colour() {
    return colour_of(ColourRole::cursor);
}
inline int bar_colour() {
    return colour_of(ColourRole::bar);
}
inline int choice_colour() {
    return colour_of(ColourRole::choice);
}
inline int tag_colour() {
    return colour_of(ColourRole::tag);
}
