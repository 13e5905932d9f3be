/*
 * Builds, copies and prints symbols, whose kind decides which of value, length and text has
 * meaning. The constructors cut their text at sym_text_max, assign copies just the payload of the
 * kind, and text_form switches on the kind in the same way, so a new kind with a payload needs a
 * case in both.
 */
#include "defs/sym.h"

#include <cstdio>
#include <cstring>

Sym Sym::integer(uint64_t v) {
    Sym s(k_integer);
    s.value = v;
    return s;
}

Sym Sym::hex_string(const uint8_t* bytes, std::size_t n) {
    Sym s(k_hexstr);
    // No NUL is added and the bytes may contain zeros, so length alone marks the end.
    if (n > sym_text_max) n = sym_text_max;
    if (n) std::memcpy(s.text, bytes, n);
    s.length = static_cast<uint32_t>(n);
    return s;
}

Sym::Sym(uint32_t k, std::string_view t) : kind(k) {
    std::size_t n = t.size() < sym_text_max ? t.size() : sym_text_max;
    if (n) std::memcpy(text, t.data(), n);
    text[n] = '\0';
}

ListElement* Sym::clone() const {
    return new Sym(*this);
}

void Sym::assign(const Sym& other) {
    // memcpy and strcpy must not be given overlapping buffers.
    if (this == &other) return;
    kind = other.kind;
    switch (kind) {
    case k_integer:
        value = other.value;
        break;
    case k_hexstr:
        length = other.length;
        std::memcpy(text, other.text, length);
        break;
    case k_ident:
    case k_string:
    case k_char:
    case k_macro_end:
        std::strcpy(text, other.text);
        break;
    default:
        // Other kinds have no payload; value, length and text keep what the previous kind left
        // there.
        break;
    }
}

std::string_view kind_name(uint32_t kind) {
    return kind < sym_names.size() ? sym_names[kind] : std::string_view("?");
}

std::string text_form(const Sym& sym) {
    switch (sym.kind) {
    case k_ident:
        return std::string(sym.name());
    case k_integer: {
        char buf[24];
        std::snprintf(buf, sizeof buf, "%llu", static_cast<unsigned long long>(sym.value));
        return buf;
    }
    case k_string:
    case k_char: {
        char quote = sym.kind == k_string ? '"' : '\'';
        std::string out(1, quote);
        out.append(sym.name());
        out += quote;
        return out;
    }
    case k_hexstr: {
        static const char digits[] = "0123456789abcdef";
        std::string out = "@";
        for (uint32_t i = 0; i < sym.length; ++i) {
            // Unsigned, so that a byte from 128 up cannot give a negative index. 0x3f becomes
            // "3f".
            auto b = static_cast<unsigned char>(sym.text[i]);
            out += digits[b >> 4];
            out += digits[b & 15];
        }
        return out;
    }
    case k_macro_end: {
        std::string out = "enable macro ";
        out.append(sym.name());
        return out;
    }
    default:
        return std::string(kind_name(sym.kind));
    }
}
