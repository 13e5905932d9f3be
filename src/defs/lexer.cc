#include "defs/lexer.h"

#include <array>
#include <cstring>

#include "base/char_class.h"
#include "defs/messages.h"

namespace {

// Reserved words: a perfect hash over the length and the characters, its
// multiplier searched at compile time over sym_names, so that the table is
// in step with the kinds by construction and a lookup is one comparison.
constexpr std::size_t word_slots = 512;

constexpr uint32_t word_step(uint32_t h, unsigned char c, uint32_t seed) {
    return (h ^ c) * seed;
}
constexpr std::size_t word_slot(uint32_t h, std::size_t n) {
    return ((h ^ uint32_t(n)) >> 7) % word_slots;
}
constexpr std::size_t word_slot_of(std::string_view w, uint32_t seed) {
    uint32_t h = 0;
    for (char c : w) h = word_step(h, static_cast<unsigned char>(c), seed);
    return word_slot(h, w.size());
}

struct WordTable {
    uint32_t seed = 0; // 0: no multiplier tried gives distinct slots
    std::array<uint8_t, word_slots> kinds{};
};

constexpr WordTable build_word_table() {
    for (uint32_t seed = 16777619u; seed < 16777619u + 2 * 4000; seed += 2) {
        WordTable t;
        t.seed = seed;
        bool distinct = true;
        for (uint32_t k = 0; k < k_count && distinct; ++k) {
            if (!is_reserved_word(k)) continue;
            uint8_t& slot = t.kinds[word_slot_of(sym_names[k], seed)];
            distinct = slot == 0;
            slot = static_cast<uint8_t>(k);
        }
        if (distinct) return t;
    }
    return WordTable{};
}
constexpr WordTable word_table = build_word_table();
static_assert(word_table.seed != 0, "no perfect hash for the reserved words");

// `h` is the running word_step hash of the n characters at w.
uint32_t reserved_kind(const char* w, std::size_t n, uint32_t h) {
    uint32_t k = word_table.kinds[word_slot(h, n)];
    if (k == 0) return k_ident;
    std::string_view name = sym_names[k];
    if (name.size() != n) return k_ident;
    for (std::size_t i = 0; i < n; ++i)
        if (name[i] != w[i]) return k_ident;
    return k;
}

constexpr std::size_t count_reserved() {
    std::size_t n = 0;
    for (uint32_t k = 0; k < k_count; ++k) n += is_reserved_word(k);
    return n;
}
constexpr std::size_t count_punctuation() {
    std::size_t n = 0;
    for (uint32_t k = 0; k < k_count; ++k) n += is_punctuation(k);
    return n;
}
static_assert(count_reserved() == 72 && count_punctuation() == 40, "ORDER SYMBOLS");

constexpr std::string_view punct_text(uint32_t k) {
    return k == k_comment        ? comment_open_text
           : k == k_line_comment ? line_comment_text
                                 : sym_names[k];
}

// Punctuation: the one-character texts by character.
constexpr std::array<uint8_t, 256> build_single_table() {
    std::array<uint8_t, 256> t{};
    for (uint32_t k = 0; k < k_count; ++k) {
        std::string_view s = punct_text(k);
        if (is_punctuation(k) && s.size() == 1) t[static_cast<unsigned char>(s[0])] = uint8_t(k);
    }
    return t;
}
constexpr auto single_punct = build_single_table();

// The two-character punctuation beginning with a then b, or k_none.
constexpr uint32_t double_punct(char a, char b) {
    switch (a) {
    case '/':
        return b == '*' ? k_comment : b == '/' ? k_line_comment : k_none;
    case '&':
        return b == '&' ? k_and_and : k_none;
    case '|':
        return b == '|' ? k_bar_bar : k_none;
    case '^':
        return b == '^' ? k_caret_caret : k_none;
    case '<':
        return b == '<' ? k_shl : b == '=' ? k_less_eq : k_none;
    case '>':
        return b == '>' ? k_sar : b == '=' ? k_greater_eq : k_none;
    case '=':
        return b == '=' ? k_eq : k_none;
    case '!':
        return b == '=' ? k_ne : k_none;
    case '[':
        return b == '[' ? k_lsearch : k_none;
    case ']':
        return b == ']' ? k_rsearch : k_none;
    case '-':
        return b == '>' ? k_arrow : k_none;
    default:
        return k_none;
    }
}
// The one three-character punctuation: ">>>".
constexpr uint32_t triple_punct(uint32_t two, char c) {
    return two == k_sar && c == '>' ? k_shr : k_none;
}

// The switches above against the kind names: each multi-character text is
// found, and nothing else is.
constexpr bool punct_switches_match_names() {
    for (uint32_t k = 0; k < k_count; ++k) {
        if (!is_punctuation(k)) continue;
        std::string_view s = punct_text(k);
        if (s.size() == 1) continue;
        uint32_t two = double_punct(s[0], s[1]);
        if (s.size() == 2 ? two != k : s.size() != 3 || triple_punct(two, s[2]) != k) return false;
    }
    for (int a = 0; a < 256; ++a) {
        if (!single_punct[a]) continue;
        for (int b = 0; b < 256; ++b) {
            uint32_t two = double_punct(char(a), char(b));
            if (two == k_none) continue;
            std::string_view s = punct_text(two);
            if (s.size() != 2 || s[0] != char(a) || s[1] != char(b)) return false;
            for (int c = 0; c < 256; ++c) {
                uint32_t three = triple_punct(two, char(c));
                if (three == k_none) continue;
                std::string_view t = punct_text(three);
                if (t.size() != 3 || t.substr(0, 2) != s || t[2] != char(c)) return false;
            }
        }
    }
    return true;
}
static_assert(punct_switches_match_names(), "ORDER SYMBOLS");

// What a byte can begin or continue, for the in-place scans.
enum ByteClass : uint8_t {
    bc_space = 1,
    bc_word = 2, // continues a word
    bc_word_start = 4,
    bc_digit = 8,
    bc_quote = 16,
    bc_at = 32,
};
constexpr std::array<uint8_t, 256> build_byte_classes() {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c)
        t[c] = uint8_t((is_space_char(c) ? bc_space : 0) | (is_word_char(c) ? bc_word : 0) |
                       (is_word_start(c) ? bc_word_start : 0) | (is_digit(c) ? bc_digit : 0) |
                       (c == '"' || c == '\'' ? bc_quote : 0) | (c == '@' ? bc_at : 0));
    return t;
}
constexpr auto byte_classes = build_byte_classes();
// hex_value by byte, 255 for a byte that is no digit.
constexpr std::array<uint8_t, 256> build_digit_values() {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) t[c] = hex_value(c) < 0 ? 255 : uint8_t(hex_value(c));
    return t;
}
constexpr auto digit_values = build_digit_values();

uint8_t byte_class(char c) {
    return byte_classes[static_cast<unsigned char>(c)];
}

} // namespace

Lexer::Lexer(std::istream& input, Diagnostics& messages, std::string_view name)
    : messages_(messages), base_reader_(input, messages, directives_, name),
      reader_(&base_reader_) {}

Lexer::Lexer(std::string_view text, Diagnostics& messages)
    : messages_(messages), base_reader_(text, messages, directives_), reader_(&base_reader_) {}

Lexer::~Lexer() = default;

void Lexer::add_include_dir(std::string_view dirs) {
    if (!include_path_.empty()) include_path_ += ':';
    include_path_.append(dirs);
}

bool Lexer::open_include(std::istream& input, std::string_view name) {
    if (include_depth() >= include_depth_max) {
        report(msg_too_many_includes);
        return false;
    }
    includes_.push_back(std::make_unique<SourceReader>(input, messages_, directives_, name));
    reader_ = includes_.back().get();
    return true;
}

void Lexer::abandon_includes(int depth) {
    while (include_depth() > depth) includes_.pop_back();
    reader_ = includes_.empty() ? &base_reader_ : includes_.back().get();
}

void Lexer::unread_symbol(const Sym& sym) {
    Sym* s = spare_.pop_head();
    if (s)
        s->assign(sym);
    else
        s = new Sym(sym);
    pushed_back_.prepend(s);
}

void Lexer::next_symbol(Sym& out) {
    if (!pushed_back_.is_empty()) {
        Sym* s = pushed_back_.pop_head();
        out.assign(*s);
        spare_.prepend(s);
        return;
    }
    for (;;) {
        scan(out);
        if (out.kind >= k_ident || out.kind == k_bad) return; // nearly every symbol
        switch (out.kind) {
        case k_none:
            report("Invalid symbol");
            out.kind = k_bad;
            return;
        case k_comment:
            if (skip_block_comment()) continue;
            out.kind = k_eof;
            break;
        case k_line_comment: {
            int c;
            do c = reader_->next_char();
            while (c != '\n' && c != -1);
            if (c != -1) continue;
            out.kind = k_eof;
            break;
        }
        default:
            break;
        }
        if (out.kind == k_eof && include_depth() > 0) abandon_includes(include_depth() - 1);
        return;
    }
}

// Skips to the end of a block comment; false at end of input.
bool Lexer::skip_block_comment() {
    int c = reader_->next_char();
    for (;;) {
        if (c == -1) return false;
        if (c == '*') {
            c = reader_->next_char();
            if (c == '/') return true;
        } else {
            c = reader_->next_char();
        }
    }
}

void Lexer::scan_symbol(Sym& out) {
    scan(out);
}

inline void Lexer::scan(Sym& out) {
    SourceReader& r = *reader_;
    // The line is followed by a NUL, which ends the spaces.
    const char* p = r.cursor();
    while (byte_class(*p) & bc_space) ++p;
    int c;
    if (p < r.limit()) {
        c = static_cast<unsigned char>(*p);
        r.advance_to(p + 1);
    } else {
        // A replaying lexer reads an empty text: every symbol comes here.
        if (replay_) {
            if (replay_ != replay_end_)
                out.assign(*replay_++);
            else
                out.kind = k_eof;
            return;
        }
        // At the end of the line: the first other character of the next ones.
        r.advance_to(p);
        do c = r.next_char();
        while (is_space_char(c));
        if (c == -1) {
            out.kind = k_eof;
            return;
        }
    }
    uint8_t cls = byte_classes[c];
    if (cls & bc_word_start)
        scan_word(out, c);
    else if (cls & bc_digit)
        scan_number(out, c);
    else if (cls & bc_quote)
        scan_literal(out, c);
    else if (cls & bc_at)
        scan_hex_string(out);
    else
        scan_punctuation(out, c);
}

// Words, numbers and punctuation never span lines: each line read ends with
// "\n", which none of them takes in. So they are scanned in place, from the
// character just read.
void Lexer::scan_word(Sym& out, int) {
    SourceReader& r = *reader_;
    const char* start = r.cursor() - 1;
    const char* p = start + 1;
    while ((byte_class(*p) & bc_word)) ++p;
    std::size_t n = std::size_t(p - start);
    if (n > sym_text_max) {
        // The 251st character is dropped; the rest reads as new symbols.
        r.advance_to(start + sym_text_max + 1);
        report("Identifier/reserved-word is too long");
        out.kind = k_bad;
        return;
    }
    r.advance_to(p);
    const uint32_t seed = word_table.seed;
    uint32_t h = 0;
    for (std::size_t i = 0; i < n; ++i) {
        out.text[i] = start[i];
        h = word_step(h, static_cast<unsigned char>(start[i]), seed);
    }
    out.text[n] = '\0';
    out.kind = reserved_kind(out.text, n, h);
}

void Lexer::scan_number(Sym& out, int c) {
    SourceReader& r = *reader_;
    const char* p = r.cursor();
    int base = 10;
    if (c == '0') {
        // Without a base letter the digits after the 0 are octal, the 0
        // itself not among them.
        char b = *p;
        if (b == 'b' || b == 'B')
            base = 2, ++p;
        else if (b == 'x' || b == 'X')
            base = 16, ++p;
        else if (b == 'o' || b == 'O')
            base = 8, ++p;
        else
            base = 8;
        c = static_cast<unsigned char>(*p++);
    }
    uint64_t v = 0;
    std::size_t n = 0;
    bool truncated = false;
    for (int d; (d = digit_values[c]) < base; c = static_cast<unsigned char>(*p++)) {
        if (n == sym_text_max) {
            if (!truncated) {
                r.advance_to(p);
                report("Lexical element truncated");
            }
            truncated = true;
            continue;
        }
        // Values too large for 64 bits wrap without a message.
        v = v * uint64_t(base) + uint64_t(d);
        out.text[n++] = static_cast<char>(c);
    }
    r.advance_to(p - 1); // the character that ended the digits is read again
    out.text[n] = '\0';
    out.kind = k_integer;
    out.value = v;
}

void Lexer::scan_hex_string(Sym& out) {
    std::size_t n = 0;
    bool truncated = false;
    int c;
    uint8_t bytes[sym_text_max / 2];
    int high = -1;
    for (int d; (d = hex_value(c = reader_->next_char())) >= 0;) {
        if (n == sym_text_max) {
            if (!truncated) report("Lexical element truncated");
            truncated = true;
            continue;
        }
        if (high < 0)
            high = d;
        else {
            bytes[n / 2] = static_cast<uint8_t>(high << 4 | d);
            high = -1;
        }
        ++n;
    }
    if (c != -1) reader_->unread_char();
    if (n % 2 != 0) {
        report("Hex string has an odd number of digits");
        out.kind = k_bad;
        return;
    }
    out.kind = k_hexstr;
    out.length = static_cast<uint32_t>(n / 2);
    std::memcpy(out.text, bytes, n / 2);
}

void Lexer::scan_punctuation(Sym& out, int c) {
    uint32_t k = single_punct[static_cast<unsigned char>(c)];
    out.kind = k;
    if (k == k_none) return; // consumed; the caller reports it
    SourceReader& r = *reader_;
    const char* p = r.cursor();
    uint32_t two = double_punct(static_cast<char>(c), p[0]);
    if (two == k_none) return;
    uint32_t three = triple_punct(two, p[1]);
    out.kind = three == k_none ? two : three;
    r.advance_to(p + (three == k_none ? 1 : 2));
}

namespace {

// What one step of a literal read: a character, a line continuation, the
// closing quote, or the error that ends the literal.
struct LiteralChar {
    enum What : uint8_t { character, continuation, closing_quote, error };
    What what;
    char value = 0;                // of a character
    const char* message = nullptr; // of an error
};

constexpr LiteralChar literal_of(int c) {
    return {LiteralChar::character, static_cast<char>(c)};
}
constexpr LiteralChar literal_error(const char* message) {
    return {LiteralChar::error, 0, message};
}

constexpr char nul_not_allowed[] = "\\000 not allowed";

// An escape of exactly `count` digits of `radix`.
struct DigitEscape {
    int radix;
    int count;
    const char* short_of[3]; // by the number of digits read
    const char* zero;
};
constexpr DigitEscape octal_escape = {
    8,
    3,
    {nullptr, "Only got 1 of 3 required octal digits", "Only got 2 of 3 required octal digits"},
    nul_not_allowed};
constexpr DigitEscape hex_escape = {
    16,
    2,
    {"Only got 0 of 2 required hex digits", "Only got 1 of 2 required hex digits"},
    "\\x00 not allowed"};

// The digits of `e` after the `read` of them whose value is `value`.
LiteralChar digit_escape(SourceReader& r, const DigitEscape& e, int value, int read) {
    for (; read < e.count; ++read) {
        int d = digit_value(r.next_char(), e.radix);
        if (d < 0) return literal_error(e.short_of[read]);
        value = value * e.radix + d;
    }
    return value == 0 ? literal_error(e.zero) : literal_of(value);
}

/* escape -> BACKSLASH ( [0-3] octal octal | "x" hex hex | line end | character ) */
LiteralChar escape_char(SourceReader& r) {
    int c = r.next_char();
    switch (c) {
    case -1:
        return literal_error("EOF in escaped character");
    case '0':
    case '1':
    case '2':
    case '3':
        return digit_escape(r, octal_escape, c - '0', 1);
    case 'x':
        return digit_escape(r, hex_escape, 0, 0);
    case 'b':
        return literal_of(8);
    case 'f':
        return literal_of(12);
    case 'n':
        return literal_of(10);
    case 'r':
        return literal_of(13);
    case 't':
        return literal_of(9);
    case '\n': {
        // A continued line: the line end and the next line's indent vanish.
        int d;
        do d = r.next_char();
        while (d == ' ' || d == '\t');
        if (d != -1) r.unread_char();
        return {LiteralChar::continuation};
    }
    default:
        return literal_of(c);
    }
}

// One character of a literal opened by `quote`, an escape decoded.
/* literal_char -> character | escape */
LiteralChar literal_char(SourceReader& r, int quote) {
    int c = r.next_char();
    if (c == -1) return literal_error("EOF in character/string literal");
    if (c == quote) return {LiteralChar::closing_quote};
    // A NUL byte in the source would end the text early.
    if (c == 0) return literal_error(nul_not_allowed);
    if (c == '\\') return escape_char(r);
    return literal_of(c);
}

} // namespace

void Lexer::scan_literal(Sym& out, int quote) {
    SourceReader& r = *reader_;
    std::size_t n = 0;
    for (;;) {
        // Plain characters are copied in place; the quote, escapes, line
        // ends, NULs and a character beyond the longest text go through
        // literal_char.
        const char* p = r.cursor();
        while (n < sym_text_max) {
            char ch = *p;
            if (ch == quote || ch == '\\' || ch == '\n' || ch == '\0') break;
            out.text[n++] = ch;
            ++p;
        }
        r.advance_to(p);
        LiteralChar got = literal_char(r, quote);
        if (got.what == LiteralChar::closing_quote) break;
        if (got.what == LiteralChar::continuation) continue;
        if (got.what == LiteralChar::character && n == sym_text_max)
            got = literal_error("Character/string literal is too long");
        if (got.what == LiteralChar::error) {
            report(got.message);
            out.kind = k_bad;
            return;
        }
        out.text[n++] = got.value;
    }
    out.text[n] = '\0';
    out.kind = quote == '"' ? k_string : k_char;
}
