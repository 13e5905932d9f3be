// The tests a search makes of the text: whether a transition can be taken at
// a position, and where a match may begin.
#pragma once

#include "base/char_class.h"
#include "ere/automaton.h"
#include "ere/ere_impl.h"

#include <array>
#include <cstddef>
#include <cstring>

namespace ere {

enum : unsigned char { kWordBit = 1, kDigitBit = 2, kSpaceBit = 4 };

inline constexpr std::array<unsigned char, 256> kClassOf = [] {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c)
        table[c] = static_cast<unsigned char>((is_word_char(c) ? kWordBit : 0) |
                                              (is_digit(c) ? kDigitBit : 0) |
                                              (is_space_char(c) ? kSpaceBit : 0));
    return table;
}();

// The NUL at text[length] belongs to no class, so the class tests below never
// step over the end of the text.
inline bool word_at(const unsigned char* t, std::size_t pos) {
    return kClassOf[t[pos]] & kWordBit;
}

inline bool word_start(const unsigned char* t, std::size_t pos) {
    return word_at(t, pos) && (pos == 0 || !word_at(t, pos - 1));
}

inline bool word_end(const unsigned char* t, std::size_t pos) {
    return pos > 0 && word_at(t, pos - 1) && !word_at(t, pos);
}

inline bool has_class(const unsigned char* t, std::size_t len, std::size_t pos, unsigned char bit,
                      bool wanted) {
    return pos < len && ((kClassOf[t[pos]] & bit) != 0) == wanted;
}

// Whether the transition can be taken at pos, and where it leads. Group
// markers always pass here; back-references never do (see PathSearch).
inline bool follow(const Arc& a, const unsigned char* t, std::size_t len, std::size_t pos,
                   std::size_t& next) {
    next = pos + 1;
    switch (a.kind) {
    case ArcKind::Char:
        return pos < len && t[pos] == a.ch;
    case ArcKind::NotChar:
        return pos < len && t[pos] != a.ch;
    case ArcKind::Any:
        return pos < len;
    case ArcKind::Set:
        return pos < len && a.set().has(t[pos]);
    case ArcKind::String: {
        next = pos + a.length;
        if (len - pos < a.length || t[pos] != static_cast<unsigned char>(a.text()[0])) return false;
        return std::memcmp(t + pos + 1, a.text() + 1, a.length - 1) == 0;
    }
    case ArcKind::Word:
        return has_class(t, len, pos, kWordBit, true);
    case ArcKind::NotWord:
        return has_class(t, len, pos, kWordBit, false);
    case ArcKind::Digit:
        return has_class(t, len, pos, kDigitBit, true);
    case ArcKind::NotDigit:
        return has_class(t, len, pos, kDigitBit, false);
    case ArcKind::Space:
        return has_class(t, len, pos, kSpaceBit, true);
    case ArcKind::NotSpace:
        return has_class(t, len, pos, kSpaceBit, false);
    default:
        break;
    }
    next = pos;
    switch (a.kind) {
    case ArcKind::Bol:
        return pos == 0;
    case ArcKind::Eol:
        return pos == len;
    case ArcKind::WordStart:
        return word_start(t, pos);
    case ArcKind::WordEnd:
        return word_end(t, pos);
    case ArcKind::InWord:
        return pos > 0 && word_at(t, pos - 1) && word_at(t, pos);
    case ArcKind::WordBoundary:
        return word_start(t, pos) || word_end(t, pos);
    case ArcKind::GroupStart:
    case ArcKind::GroupEnd:
        return true;
    default:
        return false;
    }
}

// The next start position from s to last that may begin a match, or kNoPos.
inline std::size_t next_start(const StartBytes& sb, const unsigned char* t, std::size_t s,
                              std::size_t last) {
    if (s > last) return kNoPos;
    if (sb.anchored) return s == 0 ? 0 : kNoPos;
    if (sb.any) return s;
    if (sb.only >= 0) {
        const void* hit = std::memchr(t + s, sb.only, last - s + 1);
        return hit == nullptr ? kNoPos : static_cast<const unsigned char*>(hit) - t;
    }
    while (s <= last && !sb.can[t[s]]) ++s;
    return s <= last ? s : kNoPos;
}

} // namespace ere
