#include "defs/lexer.h"

#include <array>
#include <cstring>

#include "defs/char_class.h"
#include "defs/messages.h"

namespace {

// Reserved words: an open-addressing table built at compile time from
// sym_names, so it is in step with the kinds by construction.
constexpr uint32_t word_hash(std::string_view w) {
    uint32_t h = 2166136261u;
    for (char c : w) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

constexpr std::size_t word_slots = 256;

constexpr std::array<uint8_t, word_slots> build_word_table() {
    std::array<uint8_t, word_slots> t{};
    for (uint32_t k = 0; k < k_count; ++k) {
        if (!is_reserved_word(k)) continue;
        std::size_t h = word_hash(sym_names[k]) % word_slots;
        while (t[h] != 0) h = (h + 1) % word_slots;
        t[h] = static_cast<uint8_t>(k);
    }
    return t;
}
constexpr auto word_table = build_word_table();

uint32_t reserved_kind(std::string_view w) {
    std::size_t h = word_hash(w) % word_slots;
    while (uint8_t k = word_table[h]) {
        if (sym_names[k] == w) return k;
        h = (h + 1) % word_slots;
    }
    return k_ident;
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

// Punctuation: the one-character texts by character, the longer ones listed.
constexpr std::array<uint8_t, 256> build_single_table() {
    std::array<uint8_t, 256> t{};
    for (uint32_t k = 0; k < k_count; ++k) {
        std::string_view s = k == k_comment        ? comment_open_text
                             : k == k_line_comment ? line_comment_text
                                                   : sym_names[k];
        if (is_punctuation(k) && s.size() == 1) t[static_cast<unsigned char>(s[0])] = uint8_t(k);
    }
    return t;
}
constexpr auto single_punct = build_single_table();

std::string_view punct_text(uint32_t k) {
    return k == k_comment        ? comment_open_text
           : k == k_line_comment ? line_comment_text
                                 : sym_names[k];
}

uint32_t multi_punct(const char* s, std::size_t n) {
    static constexpr uint8_t multi[] = {
        k_comment,    k_line_comment, k_and_and, k_bar_bar, k_caret_caret, k_shl,     k_sar,  k_shr,
        k_greater_eq, k_less_eq,      k_eq,      k_ne,      k_lsearch,     k_rsearch, k_arrow};
    for (uint8_t k : multi)
        if (punct_text(k) == std::string_view(s, n)) return k;
    return k_none;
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
    if (Sym* s = pushed_back_.pop_head()) {
        out.assign(*s);
        spare_.prepend(s);
        return;
    }
    for (;;) {
        scan_symbol(out);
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
    int c;
    do c = reader_->next_char();
    while (is_space_char(c));
    if (c == -1) {
        out.kind = k_eof;
    } else if (is_word_start(c)) {
        scan_word(out, c);
    } else if (is_digit(c)) {
        scan_number(out, c);
    } else if (c == '"' || c == '\'') {
        scan_literal(out, c);
    } else if (c == '@') {
        scan_hex_string(out);
    } else {
        scan_punctuation(out, c);
    }
}

void Lexer::scan_word(Sym& out, int c) {
    std::size_t n = 0;
    out.text[n++] = static_cast<char>(c);
    for (;;) {
        c = reader_->next_char();
        if (!is_word_char(c)) break;
        if (n == sym_text_max) {
            // The 251st character is dropped; the rest reads as new symbols.
            report("Identifier/reserved-word is too long");
            out.kind = k_bad;
            return;
        }
        out.text[n++] = static_cast<char>(c);
    }
    if (c != -1) reader_->unread_char();
    out.text[n] = '\0';
    out.kind = reserved_kind(std::string_view(out.text, n));
}

void Lexer::scan_number(Sym& out, int c) {
    int base = 10;
    if (c == '0') {
        c = reader_->next_char();
        if (c == 'b' || c == 'B')
            base = 2;
        else if (c == 'x' || c == 'X')
            base = 16;
        else if (c == 'o' || c == 'O')
            base = 8;
        else {
            base = 8;
            if (c != -1) reader_->unread_char();
        }
        c = reader_->next_char();
    }
    uint64_t v = 0;
    std::size_t n = 0;
    bool truncated = false;
    for (int d; (d = digit_value(c, base)) >= 0; c = reader_->next_char()) {
        if (n == sym_text_max) {
            if (!truncated) report("Lexical element truncated");
            truncated = true;
            continue;
        }
        // Values too large for 64 bits wrap without a message.
        v = v * uint64_t(base) + uint64_t(d);
        out.text[n++] = static_cast<char>(c);
    }
    if (c != -1) reader_->unread_char();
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
    char t[3] = {static_cast<char>(c), 0, 0};
    for (std::size_t n = 1; n < 3; ++n) {
        int next = reader_->next_char();
        if (next == -1) return;
        t[n] = static_cast<char>(next);
        uint32_t longer = multi_punct(t, n + 1);
        if (longer == k_none) {
            reader_->unread_char();
            return;
        }
        out.kind = longer;
    }
}

// One character of a literal into c (-2 for a line continuation). False at
// the closing quote (c = -1) or after an error (c = -3, kind 2 set).
bool Lexer::literal_char(Sym& out, int quote, int& c) {
    c = reader_->next_char();
    if (c == -1) {
        report("EOF in character/string literal");
        out.kind = k_bad;
        c = -3;
        return false;
    }
    if (c == quote) {
        c = -1;
        return false;
    }
    if (c == 0) {
        // A NUL byte in the source would end the text early.
        report("\\000 not allowed");
        out.kind = k_bad;
        c = -3;
        return false;
    }
    if (c != '\\') return true;
    c = reader_->next_char();
    switch (c) {
    case -1:
        report("EOF in escaped character");
        out.kind = k_bad;
        c = -3;
        return false;
    case '0':
    case '1':
    case '2':
    case '3': {
        int v = c - '0';
        for (int got = 1; got < 3; ++got) {
            int d = digit_value(reader_->next_char(), 8);
            if (d < 0) {
                report(got == 1 ? "Only got 1 of 3 required octal digits"
                                : "Only got 2 of 3 required octal digits");
                out.kind = k_bad;
                c = -3;
                return false;
            }
            v = v * 8 + d;
        }
        if (v == 0) {
            report("\\000 not allowed");
            out.kind = k_bad;
            c = -3;
            return false;
        }
        c = v;
        return true;
    }
    case 'x': {
        int v = 0;
        for (int got = 0; got < 2; ++got) {
            int d = hex_value(reader_->next_char());
            if (d < 0) {
                report(got == 0 ? "Only got 0 of 2 required hex digits"
                                : "Only got 1 of 2 required hex digits");
                out.kind = k_bad;
                c = -3;
                return false;
            }
            v = v * 16 + d;
        }
        if (v == 0) {
            report("\\x00 not allowed");
            out.kind = k_bad;
            c = -3;
            return false;
        }
        c = v;
        return true;
    }
    case 'b':
        c = 8;
        return true;
    case 'f':
        c = 12;
        return true;
    case 'n':
        c = 10;
        return true;
    case 'r':
        c = 13;
        return true;
    case 't':
        c = 9;
        return true;
    case '\n': {
        // A continued line: the line end and the next line's indent vanish.
        int d;
        do d = reader_->next_char();
        while (d == ' ' || d == '\t');
        if (d != -1) reader_->unread_char();
        c = -2;
        return true;
    }
    default:
        return true;
    }
}

void Lexer::scan_literal(Sym& out, int quote) {
    std::size_t n = 0;
    for (;;) {
        int c;
        if (!literal_char(out, quote, c)) {
            if (c != -1) return; // an error, reported
            break;               // the closing quote
        }
        if (c == -2) continue; // line continuation
        if (n == sym_text_max) {
            report("Character/string literal is too long");
            out.kind = k_bad;
            return;
        }
        out.text[n++] = static_cast<char>(c);
    }
    out.text[n] = '\0';
    out.kind = quote == '"' ? k_string : k_char;
}
