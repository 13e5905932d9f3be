/*
 * Builds one table of key sequences at compile time and looks up bytes in it. The hand-written
 * classic entries and the modified-key entries generated by build_modified() are joined into
 * escape_table. lookup_sequence() scans that table from the start, first for an exact match and
 * then, after a second Esc, for an entry that allows the Alt form. The array sizes are written as
 * numbers, so a change to the entries or to the generating rules must change the matching size
 * too.
 */
#pragma once
// The escape sequences that terminals send for function keys, each with its
// key code. Every sequence begins with Esc; the text here is what follows
// it. Entries marked alt_form also count as Alt+key after one more Esc.

#include "tui/key_codes.h"

#include <array>
#include <cstddef>
#include <string_view>

// A fixed-size value without pointers, so whole tables can be built and copied in constant
// expressions.
struct EscapeEntry {
    // Holds the characters without the leading Esc. The longest sequences here, such as "[15;2~",
    // take six of the eight places. `length` marks the end, not a NUL.
    std::array<char, 8> text{};
    int length = 0;
    int code = 0;
    // Set in the tables on the entries whose code carries no modifier; those with Shift, Ctrl or
    // Alt leave it off.
    bool alt_form = false;

    // The view points into this entry, so it must not outlive it.
    constexpr std::string_view view() const { return {text.data(), std::size_t(length)}; }
};

namespace escape_detail {
// Copies the characters, so the text passed in need only last for the call; build_modified()
// relies on this when it passes a local buffer. In a constant expression a text of more than eight
// characters fails to compile, because it would index past the array.
constexpr EscapeEntry entry(std::string_view text, int code, bool alt_form = false) {
    EscapeEntry e;
    for (std::size_t i = 0; i < text.size(); ++i) e.text[i] = text[i];
    e.length = int(text.size());
    e.code = code;
    e.alt_form = alt_form;
    return e;
}

// Short forms that keep the table narrow. The classic entries add a modifier to a key code while
// build_modified() and lookup_sequence() OR it in, so the two agree only as long as the modifier
// bits do not overlap the key codes. Alt with a letter uses the capital, as in A + 'A', and Alt
// with a digit uses the digit's value, not its character.
constexpr int S = key_shift, C = key_ctrl_mod, A = key_alt;
// Lets an entry name its last argument instead of passing a bare true.
constexpr bool alt = true;
constexpr int F(int n) {
    return key_f(n);
}

// clang-format off
inline constexpr std::array<EscapeEntry, 276> classic = {{
    // Arrows, in both cursor-key modes.
    entry("[D", key_left, alt), entry("[C", key_right, alt), entry("[A", key_up, alt),
    entry("[B", key_down, alt), entry("OD", key_left, alt), entry("OC", key_right, alt),
    entry("OA", key_up, alt), entry("OB", key_down, alt),
    entry("OP", F(1), alt), entry("OQ", F(2), alt), entry("OR", F(3), alt), entry("OS", F(4), alt),
    entry("[11~", F(1), alt), entry("[12~", F(2), alt), entry("[13~", F(3), alt),
    entry("[14~", F(4), alt), entry("[15~", F(5), alt), entry("[17~", F(6), alt),
    entry("[18~", F(7), alt), entry("[19~", F(8), alt), entry("[20~", F(9), alt),
    entry("[21~", F(10), alt), entry("[23~", F(11), alt), entry("[24~", F(12), alt),
    entry("O2P", S + F(1)), entry("O2Q", S + F(2)), entry("O2R", S + F(3)), entry("O2S", S + F(4)),
    entry("[15;2~", S + F(5)), entry("[17;2~", S + F(6)), entry("[18;2~", S + F(7)),
    entry("[19;2~", S + F(8)), entry("[20;2~", S + F(9)), entry("[21;2~", S + F(10)),
    entry("[23;2~", S + F(11)), entry("[24;2~", S + F(12)),
    entry("O5P", C + F(1)), entry("O5Q", C + F(2)), entry("O5R", C + F(3)), entry("O5S", C + F(4)),
    entry("[15;5~", C + F(5)), entry("[17;5~", C + F(6)), entry("[18;5~", C + F(7)),
    entry("[19;5~", C + F(8)), entry("[20;5~", C + F(9)), entry("[21;5~", C + F(10)),
    entry("[23;5~", C + F(11)), entry("[24;5~", C + F(12)),
    entry("O3P", A + F(1)), entry("O3Q", A + F(2)), entry("O3R", A + F(3)), entry("O3S", A + F(4)),
    entry("[15;3~", A + F(5)), entry("[17;3~", A + F(6)), entry("[18;3~", A + F(7)),
    entry("[19;3~", A + F(8)), entry("[20;3~", A + F(9)), entry("[21;3~", A + F(10)),
    entry("[23;3~", A + F(11)), entry("[24;3~", A + F(12)),
    entry("OH", key_home, alt), entry("[H", key_home, alt), entry("[7~", key_home, alt),
    entry("[1~", key_home, alt), entry("OF", key_end, alt), entry("[F", key_end, alt),
    entry("[8~", key_end, alt), entry("[4~", key_end, alt), entry("[5~", key_pgup, alt),
    entry("[6~", key_pgdn, alt), entry("Op", key_insert, alt), entry("[2~", key_insert, alt),
    entry("On", key_delete, alt), entry("[3~", key_delete, alt),
    entry("[2^", C + key_insert), entry("[3^", C + key_delete), entry("[7^", C + key_home),
    entry("[8^", C + key_end), entry("[5^", C + key_pgup), entry("[6^", C + key_pgdn),
    entry("[11^", C + F(1)), entry("[12^", C + F(2)), entry("[13^", C + F(3)),
    entry("[14^", C + F(4)), entry("[15^", C + F(5)), entry("[17^", C + F(6)),
    entry("[18^", C + F(7)), entry("[19^", C + F(8)), entry("[20^", C + F(9)),
    entry("[21^", C + F(10)), entry("[23^", C + F(11)), entry("[24^", C + F(12)),
    // Esc before a lower-case letter or a digit.
    entry("a", A + 'A'), entry("b", A + 'B'), entry("c", A + 'C'), entry("d", A + 'D'),
    entry("e", A + 'E'), entry("f", A + 'F'), entry("g", A + 'G'), entry("h", A + 'H'),
    entry("i", A + 'I'), entry("j", A + 'J'), entry("k", A + 'K'), entry("l", A + 'L'),
    entry("m", A + 'M'), entry("n", A + 'N'), entry("o", A + 'O'), entry("p", A + 'P'),
    entry("q", A + 'Q'), entry("r", A + 'R'), entry("s", A + 'S'), entry("t", A + 'T'),
    entry("u", A + 'U'), entry("v", A + 'V'), entry("w", A + 'W'), entry("x", A + 'X'),
    entry("y", A + 'Y'), entry("z", A + 'Z'),
    entry("0", A + 0), entry("1", A + 1), entry("2", A + 2), entry("3", A + 3), entry("4", A + 4),
    entry("5", A + 5), entry("6", A + 6), entry("7", A + 7), entry("8", A + 8), entry("9", A + 9),
    entry("[[A", F(1), alt), entry("[[B", F(2), alt), entry("[[C", F(3), alt),
    entry("[[D", F(4), alt), entry("[[E", F(5), alt),
    // Numbered function keys.
    entry("[001q", F(1), alt), entry("[002q", F(2), alt), entry("[003q", F(3), alt),
    entry("[004q", F(4), alt), entry("[005q", F(5), alt), entry("[006q", F(6), alt),
    entry("[007q", F(7), alt), entry("[008q", F(8), alt), entry("[009q", F(9), alt),
    entry("[010q", F(10), alt), entry("[011q", F(11), alt), entry("[012q", F(12), alt),
    entry("[013q", S + F(1)), entry("[014q", S + F(2)), entry("[015q", S + F(3)),
    entry("[016q", S + F(4)), entry("[017q", S + F(5)), entry("[018q", S + F(6)),
    entry("[019q", S + F(7)), entry("[020q", S + F(8)), entry("[021q", S + F(9)),
    entry("[022q", S + F(10)), entry("[023q", S + F(11)), entry("[024q", S + F(12)),
    entry("[025q", C + F(1)), entry("[026q", C + F(2)), entry("[027q", C + F(3)),
    entry("[028q", C + F(4)), entry("[029q", C + F(5)), entry("[030q", C + F(6)),
    entry("[031q", C + F(7)), entry("[032q", C + F(8)), entry("[033q", C + F(9)),
    entry("[034q", C + F(10)), entry("[035q", C + F(11)), entry("[036q", C + F(12)),
    entry("[037q", A + F(1)), entry("[038q", A + F(2)), entry("[039q", A + F(3)),
    entry("[040q", A + F(4)), entry("[041q", A + F(5)), entry("[042q", A + F(6)),
    entry("[043q", A + F(7)), entry("[044q", A + F(8)), entry("[045q", A + F(9)),
    entry("[046q", A + F(10)), entry("[047q", A + F(11)), entry("[048q", A + F(12)),
    entry("[058q", A + 1), entry("[059q", A + 2), entry("[060q", A + 3), entry("[061q", A + 4),
    entry("[062q", A + 5), entry("[063q", A + 6), entry("[064q", A + 7), entry("[065q", A + 8),
    entry("[066q", A + 9), entry("[067q", A + 0),
    entry("[074q", A + 'Q'), entry("[075q", A + 'W'), entry("[076q", A + 'E'),
    entry("[077q", A + 'R'), entry("[078q", A + 'T'), entry("[079q", A + 'Y'),
    entry("[080q", A + 'U'), entry("[081q", A + 'I'), entry("[082q", A + 'O'),
    entry("[083q", A + 'P'),
    entry("[087q", A + 'A'), entry("[088q", A + 'S'), entry("[089q", A + 'D'),
    entry("[090q", A + 'F'), entry("[091q", A + 'G'), entry("[092q", A + 'H'),
    entry("[093q", A + 'J'), entry("[094q", A + 'K'), entry("[095q", A + 'L'),
    entry("[101q", A + 'Z'), entry("[102q", A + 'X'), entry("[103q", A + 'C'),
    entry("[104q", A + 'V'), entry("[105q", A + 'B'), entry("[106q", A + 'N'),
    entry("[107q", A + 'M'),
    entry("[146q", key_end, alt), entry("[150q", key_pgup, alt), entry("[154q", key_pgdn, alt),
    entry("[139q", key_insert, alt), entry("[P", key_delete, alt),
    entry("[158q", S + key_left), entry("[167q", S + key_right), entry("[161q", S + key_up),
    entry("[164q", S + key_down), entry("[143q", S + key_home), entry("[147q", S + key_end),
    entry("[151q", S + key_pgup), entry("[155q", S + key_pgdn),
    entry("[159q", C + key_left), entry("[168q", C + key_right), entry("[162q", C + key_up),
    entry("[165q", C + key_down), entry("[144q", C + key_home), entry("[148q", C + key_end),
    entry("[152q", C + key_pgup), entry("[156q", C + key_pgdn), entry("[140q", C + key_insert),
    entry("[142q", C + key_delete), entry("[200q", C + key_extra_1),
    entry("[198q", C + key_extra_2), entry("[187q", C + key_extra_3),
    entry("[179q", C + key_extra_4),
    entry("[160q", A + key_left), entry("[169q", A + key_right), entry("[163q", A + key_up),
    entry("[166q", A + key_down), entry("[145q", A + key_home), entry("[149q", A + key_end),
    entry("[153q", A + key_pgup), entry("[157q", A + key_pgdn), entry("[141q", A + key_insert),
    entry("[M", A + key_delete), entry("[201q", A + key_extra_1),
    entry("[199q", A + key_extra_2), entry("[188q", A + key_extra_3),
    entry("[180q", A + key_extra_4),
    entry("Oa", C + F(1)), entry("Ob", C + F(2)), entry("Oc", C + F(3)), entry("Od", C + F(4)),
    entry("Oe", C + F(5)), entry("Of", C + F(6)), entry("Og", C + F(7)), entry("Oh", C + F(8)),
    entry("Oi", C + F(9)), entry("Oj", C + F(10)),
    entry("OK", A + F(1)), entry("OL", A + F(2)), entry("OO", A + F(3)), entry("ON", A + F(4)),
    entry("OE", A + F(5)), entry("OG", A + F(7)), entry("OI", A + F(9)), entry("OJ", A + F(10)),
}};
// clang-format on

// The xterm forms of modified keys, <m> - 1 being the sum of Shift 1, Alt 2
// and Ctrl 4: Esc[1;<m>X for the arrows, Home, End and F1 to F4, and
// Esc[<n>;<m>~ for Insert, Delete, PgUp, PgDn and F5 to F12 (the F5 to F12
// forms with Shift, Alt or Ctrl alone are among the classic entries).
constexpr int modifier_bits(int m) {
    // The parameter on the wire is one more than the sum of the modifiers. For m = 6 the sum is 5,
    // which is 1 + 4, so the result is Shift and Ctrl; m = 1 would give no modifier at all.
    int bits = m - 1;
    return (bits & 1 ? key_shift : 0) | (bits & 2 ? key_alt : 0) | (bits & 4 ? key_ctrl_mod : 0);
}

// A key whose modified form ends in a letter of its own, with the number before the modifier fixed
// at 1.
struct LetterKey {
    char letter;
    int code;
};
// F1 to F4 need no exclusion against the classic entries: those spell Shift+F1 as "O2P", whereas
// the form built here is "[1;2P". The texts differ and both give the same code.
inline constexpr LetterKey letter_keys[] = {
    {'D', key_left}, {'C', key_right}, {'A', key_up}, {'B', key_down}, {'H', key_home},
    {'F', key_end},  {'P', F(1)},      {'Q', F(2)},   {'R', F(3)},     {'S', F(4)}};
// A key told apart by its number, with '~' as the last character. build_modified() writes one or
// two digits, so the number must stay below 100.
struct NumberKey {
    int number;
    int code;
};
// The numbers skip 16 and 22, so a function key can't be computed from its number and each pair is
// listed.
inline constexpr NumberKey number_keys[] = {
    {2, key_insert}, {3, key_delete}, {5, key_pgup}, {6, key_pgdn}, {15, F(5)},  {17, F(6)},
    {18, F(7)},      {19, F(8)},      {20, F(9)},    {21, F(10)},   {23, F(11)}, {24, F(12)}};

// Tells which generated forms would repeat a classic entry: F5 to F12 with a single modifier,
// where m is 2 for Shift, 3 for Alt and 5 for Ctrl. Shift+F5, "[15;2~", is therefore skipped,
// while Shift+Insert, "[2;2~", is generated. The comparison with F(5) relies on the codes of
// Insert, Delete, PgUp and PgDn being lower than it.
constexpr bool among_classic(int m, int code) {
    return code >= F(5) && (m == 2 || m == 3 || m == 5);
}

// The size follows from the loops: 7 modifier values times 10 letter keys give 70, and 7 times 12
// number keys give 84, less the 8 function keys skipped for each of 3 modifiers, which leaves 60.
// Together that is 130.
constexpr std::array<EscapeEntry, 130> build_modified() {
    std::array<EscapeEntry, 130> out{};
    std::size_t n = 0;
    // Starts at 2 because 1 means no modifier, and ends at 8, where all three are held. Each value
    // is a single digit, which the '0' + m below depends on.
    for (int m = 2; m <= 8; ++m) {
        for (const LetterKey& k : letter_keys) {
            // With m = 5 and the letter C this spells "[1;5C", Ctrl+Right. The array has no NUL,
            // so its size is passed along as the length.
            const char text[] = {'[', '1', ';', char('0' + m), k.letter};
            out[n++] = entry({text, sizeof text}, k.code | modifier_bits(m));
        }
        for (const NumberKey& k : number_keys) {
            if (among_classic(m, k.code)) continue;
            // Six characters at most are written: the bracket, two digits, the semicolon, the
            // modifier and the tilde.
            char text[8] = {'['};
            std::size_t len = 1;
            // The tens digit is written only when there is one: 24 gives '2' then '4', and 5 gives
            // '5' alone. With m = 4 the first becomes "[24;4~", Shift+Alt+F12.
            if (k.number >= 10) text[len++] = char('0' + k.number / 10);
            text[len++] = char('0' + k.number % 10);
            text[len++] = ';';
            text[len++] = char('0' + m);
            text[len++] = '~';
            out[n++] = entry({text, len}, k.code | modifier_bits(m));
        }
    }
    return out;
}
// Evaluated by the compiler, so generating more than 130 entries is a compile error. Generating
// fewer would compile and leave blank entries at the end, with an empty text and code 0.
inline constexpr std::array<EscapeEntry, 130> modified = build_modified();

// The size is taken from the two tables, so it follows when either of them changes.
constexpr std::array<EscapeEntry, classic.size() + modified.size()> join() {
    std::array<EscapeEntry, classic.size() + modified.size()> out{};
    std::size_t n = 0;
    for (const EscapeEntry& e : classic) out[n++] = e;
    for (const EscapeEntry& e : modified) out[n++] = e;
    return out;
}
} // namespace escape_detail

inline constexpr auto escape_table = escape_detail::join();
// The sequences are distinct, so the order of the entries does not matter
// (the key decoder's tests check it: a compile-time check of every pair
// passes the step limit of some compilers).

// The code of the queued bytes `bytes` (Esc first) as one sequence: the
// whole of them as an entry, or Esc then a flagged entry as Alt+that key;
// 0 when they are not a sequence.
constexpr int lookup_sequence(std::string_view bytes) {
    // Bytes that do not begin with Esc are not this function's concern, and testing for empty
    // first keeps the index valid.
    if (bytes.empty() || bytes[0] != '\x1b') return 0;
    std::string_view rest = bytes.substr(1);
    // The whole rest must match, so a sequence that is still incomplete gives 0 just like an
    // unknown one: Esc "[1" matches nothing, whereas Esc "[A" gives key_up. Esc followed by "a" is
    // found here too, as Alt+A, because the letters are entries themselves.
    for (const EscapeEntry& e : escape_table)
        if (e.view() == rest) return e.code;
    // Only a second Esc can still make a sequence. A lone Esc ends here with 0, as nothing follows
    // it.
    if (rest.empty() || rest[0] != '\x1b') return 0;
    rest.remove_prefix(1);
    // Esc Esc "[A" becomes Alt+Up because the entry for "[A" is flagged. Esc Esc "[15;2~" gives 0,
    // since Shift+F5 is not.
    for (const EscapeEntry& e : escape_table)
        if (e.alt_form && e.view() == rest) return e.code | key_alt;
    return 0;
}
