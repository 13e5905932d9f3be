#pragma once
// Symbols of the definition language: their kinds, the symbol record the
// lexer delivers, and sets of kinds for the parser.

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "base/list.h"

// ORDER SYMBOLS: the kinds and sym_names below list the same symbols in the
// same order. Kinds 1 to 11 are special, 12 to 121 are reserved words and
// punctuation named by their own text.
enum SymKind : uint32_t {
    k_none = 0, // a character that begins no symbol; never reaches the parser
    k_eof = 1,
    k_bad,
    k_comment,      // "/*"
    k_line_comment, // "//"
    k_ident,
    k_integer,
    k_string,
    k_char,
    k_hexstr,
    k_bad_macro,
    k_macro_end, // end of a macro expansion, text = the macro's name
    k_include,   // 12
    k_tryinclude,
    k_def,
    k_lbrace,
    k_rbrace,
    k_n8, // 17
    k_n16,
    k_n24,
    k_n32,
    k_n40,
    k_n48,
    k_n56,
    k_n64,
    k_buf, // 25
    k_asc,
    k_ebc,
    k_bin,
    k_oct,
    k_dec,
    k_hex,
    k_signed,
    k_unsigned,
    k_be,
    k_le, // 35
    k_expr,
    k_addr,
    k_sym,
    k_code,
    k_nocode,
    k_lj,
    k_nolj,
    k_glue,
    k_noglue,
    k_ptr, // 45
    k_rel,
    k_abs,
    k_add,
    k_mul,
    k_nomul,
    k_mult,
    k_null,
    k_nonull,
    k_seg,
    k_noseg, // 55
    k_at,
    k_map,
    k_sizeof,
    k_open,
    k_zterm,
    k_nozterm,
    k_struct,
    k_union,
    k_align,
    k_suppress, // 65
    k_valid,
    k_set,
    k_unset,
    k_offsetof,
    k_valof,
    k_tag,
    k_width,
    k_bits,
    k_dot,   // 74 "."
    k_comma, // 75 ","
    k_plus,
    k_minus,
    k_star,
    k_slash,
    k_percent, // 80
    k_tilde,
    k_bang,
    k_amp,
    k_bar,
    k_caret, // 85
    k_and_and,
    k_bar_bar,
    k_caret_caret,
    k_colon,
    k_semicolon, // 90
    k_lparen,
    k_rparen,
    k_less,
    k_greater,
    k_shl, // 95 "<<"
    k_sar, // ">>", arithmetic
    k_shr, // ">>>", logical
    k_greater_eq,
    k_less_eq,
    k_assign, // 100 "="
    k_eq,
    k_ne,
    k_question,
    k_backquote,
    k_lbracket, // 105
    k_rbracket,
    k_lsearch, // "[["
    k_rsearch, // "]]"
    k_time,
    k_strlen, // 110
    k_concat,
    k_id2str,
    k_expr2str,
    k_expr2id,
    k_defm, // 115
    k_endm,
    k_sym_base,
    k_sym_offset,
    k_sum,
    k_xor, // 120
    k_arrow,
    k_count // one past the last kind
};

// ORDER SYMBOLS: the name of each kind as messages show it.
inline constexpr std::array<std::string_view, k_count> sym_names = {
    "?",
    "end of file/input",
    "bad lexical element",
    "comment",
    "comment to end of line",
    "identifier",
    "integer constant",
    "string constant",
    "character constant",
    "hex string",
    "bad macro expansion",
    "enable macro",
    "include",
    "tryinclude",
    "def",
    "{",
    "}",
    "n8",
    "n16",
    "n24",
    "n32",
    "n40",
    "n48",
    "n56",
    "n64",
    "buf",
    "asc",
    "ebc",
    "bin",
    "oct",
    "dec",
    "hex",
    "signed",
    "unsigned",
    "be",
    "le",
    "expr",
    "addr",
    "sym",
    "code",
    "nocode",
    "lj",
    "nolj",
    "glue",
    "noglue",
    "ptr",
    "rel",
    "abs",
    "add",
    "mul",
    "nomul",
    "mult",
    "null",
    "nonull",
    "seg",
    "noseg",
    "at",
    "map",
    "sizeof",
    "open",
    "zterm",
    "nozterm",
    "struct",
    "union",
    "align",
    "suppress",
    "valid",
    "set",
    "unset",
    "offsetof",
    "valof",
    "tag",
    "width",
    "bits",
    ".",
    ",",
    "+",
    "-",
    "*",
    "/",
    "%",
    "~",
    "!",
    "&",
    "|",
    "^",
    "&&",
    "||",
    "^^",
    ":",
    ";",
    "(",
    ")",
    "<",
    ">",
    "<<",
    ">>",
    ">>>",
    ">=",
    "<=",
    "=",
    "==",
    "!=",
    "?",
    "`",
    "[",
    "]",
    "[[",
    "]]",
    "time",
    "strlen",
    "concat",
    "id2str",
    "expr2str",
    "expr2id",
    "defm",
    "endm",
    "sym_base",
    "sym_offset",
    "sum",
    "xor",
    "->",
};
static_assert(sym_names.size() == 122 && k_arrow == 121, "ORDER SYMBOLS");
static_assert(sym_names[k_lbrace] == "{" && sym_names[k_n8] == "n8" && sym_names[k_bits] == "bits",
              "ORDER SYMBOLS");
static_assert(sym_names[k_dot] == "." && sym_names[k_rsearch] == "]]" && sym_names[k_xor] == "xor",
              "ORDER SYMBOLS");

constexpr bool is_reserved_word(uint32_t kind) {
    return (kind >= k_include && kind <= k_def) || (kind >= k_n8 && kind <= k_bits) ||
           (kind >= k_time && kind <= k_xor);
}
constexpr bool is_punctuation(uint32_t kind) {
    return kind == k_comment || kind == k_line_comment || kind == k_lbrace || kind == k_rbrace ||
           (kind >= k_dot && kind <= k_rsearch) || kind == k_arrow;
}
// The texts of the comment openers, which their message names hide.
inline constexpr std::string_view comment_open_text = "/*";
inline constexpr std::string_view line_comment_text = "//";

// The longest identifier, literal or stored digit string.
inline constexpr std::size_t sym_text_max = 250;

// One symbol. Copying copies the kind and only the payload the kind uses, so
// symbols are cheap to move through the push-back stack.
struct Sym : ListElement {
    uint32_t kind = k_eof;
    uint32_t length = 0; // bytes of a hex string
    uint64_t value = 0;  // an integer constant's value
    // Name, string or character contents, macro name; a hex string's bytes.
    // Only the part the kind uses is set (an empty name to start with): a
    // parser's symbol is made for every expression text.
    char text[sym_text_max + 1];

    Sym() { text[0] = '\0'; }
    explicit Sym(uint32_t k) : kind(k) { text[0] = '\0'; }
    // An integer constant.
    static Sym integer(uint64_t v);
    // A hex string of `n` bytes (at most sym_text_max).
    static Sym hex_string(const uint8_t* bytes, std::size_t n);
    // A named symbol (kinds 5, 7, 8, 11); the text is cut at sym_text_max.
    Sym(uint32_t k, std::string_view t);

    Sym(const Sym& other) : ListElement() {
        text[0] = '\0';
        assign(other);
    }
    Sym& operator=(const Sym& other) {
        assign(other);
        return *this;
    }
    ~Sym() override = default;
    ListElement* clone() const override;
    virtual void assign(const Sym& other);

    // The text of kinds 5, 7, 8 and 11.
    std::string_view name() const { return std::string_view(text); }
    // The bytes of a hex string.
    std::string_view bytes() const { return std::string_view(text, length); }
};

// The name column of the kind table ("?" for kinds without one).
std::string_view kind_name(uint32_t kind);
// A symbol as messages show it: identifiers by name, integers in decimal,
// strings and characters in their quotes, hex strings as @ and hex digits,
// the end-of-expansion marker as "enable macro NAME", others by kind name.
std::string text_form(const Sym& sym);

// A set of symbol kinds 0 to 127, as 16 bytes: kind k is bit
// (0x80 >> (k & 7)) of byte k >> 3.
struct TokenSet {
    uint8_t bits[16] = {};

    constexpr TokenSet() = default;
    constexpr TokenSet(std::initializer_list<uint32_t> kinds) {
        for (uint32_t k : kinds) add(k);
    }
    constexpr void clear() {
        for (auto& b : bits) b = 0;
    }
    constexpr void add(uint32_t k) {
        if (k < 128) bits[k >> 3] |= uint8_t(0x80u >> (k & 7));
    }
    constexpr void remove(uint32_t k) {
        if (k < 128) bits[k >> 3] &= uint8_t(~(0x80u >> (k & 7)));
    }
    constexpr bool contains(uint32_t k) const {
        return k < 128 && (bits[k >> 3] & (0x80u >> (k & 7))) != 0;
    }
    constexpr TokenSet operator|(const TokenSet& o) const {
        TokenSet r;
        for (int i = 0; i < 16; ++i) r.bits[i] = uint8_t(bits[i] | o.bits[i]);
        return r;
    }
    constexpr TokenSet operator&(const TokenSet& o) const {
        TokenSet r;
        for (int i = 0; i < 16; ++i) r.bits[i] = uint8_t(bits[i] & o.bits[i]);
        return r;
    }
    // The kinds of this set that are not in `o`.
    constexpr TokenSet operator-(const TokenSet& o) const {
        TokenSet r;
        for (int i = 0; i < 16; ++i) r.bits[i] = uint8_t(bits[i] & ~o.bits[i]);
        return r;
    }
    constexpr bool empty() const {
        for (auto b : bits)
            if (b) return false;
        return true;
    }
};
