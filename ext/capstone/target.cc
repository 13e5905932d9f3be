/*
 * Turns option words into a Target and a Target into the mode bits and read window that decoding
 * uses. Words apply from left to right, and mode, endian and syntax words are checked against the
 * architecture in force at that moment. "mode=thumb arch=arm" therefore fails when the target
 * starts as x86, while the reverse order works. Byte order is kept apart from the mode and joined
 * to it only in full_mode.
 */
#include "target.h"

#include <cstring>
#include <sstream>
#include <string_view>

namespace {

struct ArchName {
    const char* name;
    cs_arch arch;
    cs_mode mode;
    bool big_endian;
};

// Where a family has byte orders, the default is the one its users meet
// most: little for x86, ARM and MIPS, big for the rest.
constexpr ArchName arch_names[] = {
    {"x86", CS_ARCH_X86, CS_MODE_64, false},
    {"arm", CS_ARCH_ARM, CS_MODE_ARM, false},
    {"thumb", CS_ARCH_ARM, CS_MODE_THUMB, false},
    {"arm64", CS_ARCH_ARM64, CS_MODE_ARM, false},
    {"aarch64", CS_ARCH_ARM64, CS_MODE_ARM, false},
    {"mips", CS_ARCH_MIPS, CS_MODE_MIPS32, false},
    {"ppc", CS_ARCH_PPC, CS_MODE_32, true},
    {"powerpc", CS_ARCH_PPC, CS_MODE_32, true},
    {"sparc", CS_ARCH_SPARC, CS_MODE_BIG_ENDIAN, true},
    {"sysz", CS_ARCH_SYSZ, CS_MODE_BIG_ENDIAN, true},
    {"systemz", CS_ARCH_SYSZ, CS_MODE_BIG_ENDIAN, true},
    {"s390x", CS_ARCH_SYSZ, CS_MODE_BIG_ENDIAN, true},
    {"m68k", CS_ARCH_M68K, CS_MODE_M68K_040, true},
};

struct ModeName {
    const char* name;
    cs_arch arch;
    cs_mode mode;
};

// Names repeat between families, so a row counts only if its architecture matches too: "32" is
// CS_MODE_MIPS32 for MIPS but CS_MODE_32 for PowerPC. ARM64 and SystemZ have no rows, so they
// refuse every mode word.
constexpr ModeName mode_names[] = {
    {"16", CS_ARCH_X86, CS_MODE_16},
    {"32", CS_ARCH_X86, CS_MODE_32},
    {"64", CS_ARCH_X86, CS_MODE_64},
    {"arm", CS_ARCH_ARM, CS_MODE_ARM},
    {"thumb", CS_ARCH_ARM, CS_MODE_THUMB},
    {"mclass", CS_ARCH_ARM, cs_mode(CS_MODE_THUMB | CS_MODE_MCLASS)},
    {"v8", CS_ARCH_ARM, CS_MODE_V8},
    {"32", CS_ARCH_MIPS, CS_MODE_MIPS32},
    {"64", CS_ARCH_MIPS, CS_MODE_MIPS64},
    {"micro", CS_ARCH_MIPS, CS_MODE_MICRO},
    {"32r6", CS_ARCH_MIPS, CS_MODE_MIPS32R6},
    {"32", CS_ARCH_PPC, CS_MODE_32},
    {"64", CS_ARCH_PPC, CS_MODE_64},
    {"32", CS_ARCH_SPARC, CS_MODE_BIG_ENDIAN},
    {"v9", CS_ARCH_SPARC, CS_MODE_V9},
    {"64", CS_ARCH_SPARC, CS_MODE_V9},
    {"68000", CS_ARCH_M68K, CS_MODE_M68K_000},
    {"68010", CS_ARCH_M68K, CS_MODE_M68K_010},
    {"68020", CS_ARCH_M68K, CS_MODE_M68K_020},
    {"68030", CS_ARCH_M68K, CS_MODE_M68K_030},
    {"68040", CS_ARCH_M68K, CS_MODE_M68K_040},
    {"68060", CS_ARCH_M68K, CS_MODE_M68K_060},
};

// Families whose instructions Capstone decodes in either byte order.
bool has_both_orders(cs_arch arch) {
    return arch == CS_ARCH_ARM || arch == CS_ARCH_ARM64 || arch == CS_ARCH_MIPS ||
           arch == CS_ARCH_PPC;
}

// Changes `t` only when it returns true. A word without "=" is refused.
bool apply_word(std::string_view word, Target& t) {
    auto eq = word.find('=');
    if (eq == std::string_view::npos) return false;
    std::string_view key = word.substr(0, eq), value = word.substr(eq + 1);
    if (key == "arch") {
        for (const auto& a : arch_names)
            if (value == a.name) {
                // att_syntax is left as it was; Decoder::open looks at it only for x86.
                t.arch = a.arch;
                t.mode = a.mode;
                t.big_endian = a.big_endian;
                return true;
            }
        return false;
    }
    if (key == "mode") {
        for (const auto& m : mode_names)
            if (m.arch == t.arch && value == m.name) {
                // The new mode replaces the old one instead of adding to it, so the last mode word
                // wins.
                t.mode = m.mode;
                return true;
            }
        return false;
    }
    if (key == "endian") {
        if (value != "big" && value != "little") return false;
        bool big = value == "big";
        // Naming the order already in force is accepted for every family: x86 takes endian=little
        // but refuses endian=big.
        if (big != t.big_endian && !has_both_orders(t.arch)) return false;
        t.big_endian = big;
        return true;
    }
    if (key == "syntax") {
        if (t.arch != CS_ARCH_X86 || (value != "att" && value != "intel")) return false;
        t.att_syntax = value == "att";
        return true;
    }
    return false;
}

} // namespace

cs_mode Target::full_mode() const {
    unsigned m = mode;
    // The SPARC v9 mode has no byte order bit of its own in the table and gets it here.
    if (big_endian) m |= CS_MODE_BIG_ENDIAN;
    return cs_mode(m);
}

// Decoder::decode uses this as its window, so no value may exceed the 32 bytes of its buffers.
unsigned Target::max_length() const {
    switch (arch) {
    case CS_ARCH_X86:
        return 15;
    case CS_ARCH_SYSZ:
        return 6;
    case CS_ARCH_M68K:
        return 22;
    default:
        return 4;
    }
}

bool apply_target_words(const char* text, Target& target, std::string& message) {
    // Working on a copy keeps a bad later word from leaving earlier ones half applied. Null or
    // blank text succeeds and changes nothing.
    Target next = target;
    std::istringstream words(text ? text : "");
    std::string word;
    while (words >> word) {
        if (!apply_word(word, next)) {
            message = "bad option: " + word;
            return false;
        }
    }
    target = next;
    return true;
}
