#include "sym/sym_formats.h"

#include "base/number_text.h"
#include "base/words.h"

#include <cstring>

namespace {

// ORDER: SymFormat.
constexpr const char* format_names[] = {
    "arm",    "ksyms", "ksyms_R",    "ksyms_Rsmp_", "ksyms_R2gig_", "ksyms_Rsmp2gig_",
    "aix_nm", "map",   "nw_wc_code", "nw_wc_data",  "nw_nw_code",   "nw_nw_data",
    "l80",    "noi",
};
static_assert(sizeof format_names / sizeof format_names[0] == std::size_t(SymFormat::noi) + 1);

// A run of hex digits without prefix, up to the first other character.
uint64_t hex_run(const char* p) {
    uint64_t v = 0;
    for (int d; (d = hex_value(*p)) >= 0; ++p) v = v << 4 | unsigned(d);
    return v;
}

constexpr bool is_lower_hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

struct Word {
    const char* start = nullptr;
    std::size_t length = 0;
};

// The next white-space delimited word; false when the line has none left.
bool next_word(const char*& p, Word& w) {
    p = skip_space(p);
    w.start = p;
    while (*p && !is_space_char(*p)) ++p;
    w.length = std::size_t(p - w.start);
    return w.length > 0;
}

// Formatted hexadecimal input: white space, an optional 0x, at least one
// digit; the value kept in 32 bits.
bool scan_x(const char*& p, uint32_t& value) {
    const char* q = skip_space(p);
    if (q[0] == '0' && (q[1] == 'x' || q[1] == 'X') && hex_value(q[2]) >= 0) q += 2;
    if (hex_value(*q) < 0) return false;
    uint32_t v = 0;
    for (int d; (d = hex_value(*q)) >= 0; ++q) v = v * 16 + uint32_t(d);
    value = v;
    p = q;
    return true;
}

// Formatted integer input: white space, a sign, then 0x and hex digits, a
// leading 0 and octal digits, or decimal digits; kept in 32 bits.
bool scan_i(const char*& p, uint32_t& value) {
    const char* q = skip_space(p);
    bool negative = *q == '-';
    if (*q == '-' || *q == '+') ++q;
    unsigned base = 10;
    if (q[0] == '0' && (q[1] == 'x' || q[1] == 'X') && hex_value(q[2]) >= 0) {
        base = 16;
        q += 2;
    } else if (q[0] == '0') {
        base = 8;
    }
    int d = hex_value(*q);
    if (d < 0 || unsigned(d) >= base) return false;
    uint32_t v = 0;
    for (; (d = hex_value(*q)) >= 0 && unsigned(d) < base; ++q) v = v * base + uint32_t(d);
    value = negative ? 0u - v : v;
    p = q;
    return true;
}

// Cuts `suffix` and `digits` lower-case hex digits off the end of a name.
void cut_version(const Word& name, std::size_t& length, const char* suffix, std::size_t digits) {
    std::size_t n = std::strlen(suffix);
    if (length <= n + digits) return; // nothing of the name would remain
    const char* tail = name.start + length - digits;
    for (std::size_t i = 0; i < digits; ++i)
        if (!is_lower_hex(tail[i])) return;
    if (std::memcmp(tail - n, suffix, n) != 0) return;
    length -= n + digits;
}

bool is_line(const char* line, std::size_t length, const char* text) {
    return length == std::strlen(text) && std::memcmp(line, text, length) == 0;
}

// "operator" preceded by '.' or ':' ends just before `p`.
bool after_qualified_operator(const char* line, const char* p) {
    constexpr std::size_t n = 8;
    if (std::size_t(p - line) < n + 1 || std::memcmp(p - n, "operator", n) != 0) return false;
    char before = p[-int(n) - 1];
    return before == '.' || before == ':';
}

// The end of an aix_nm name: the first space outside () and <>, where the
// space after a qualified "operator" does not count, nor do the brackets of
// the operator's own symbol (operator<, operator->).
const char* aix_name_end(const char* line) {
    int parens = 0, angles = 0;
    const char* p = line;
    while (*p) {
        if (after_qualified_operator(line, p)) {
            if (*p == ' ') ++p;
            while (*p && std::strchr("+-*/%^&|~!=<>,[]", *p)) ++p;
            if (!*p) break;
        }
        char c = *p;
        if (c == ' ' && parens == 0 && angles == 0) break;
        if (c == '(') ++parens;
        if (c == ')' && parens > 0) --parens;
        if (c == '<') ++angles;
        if (c == '>' && angles > 0) --angles;
        ++p;
    }
    return p;
}

bool aix_line(const char* line, SymSink& sink, bool& ok) {
    const char* end = aix_name_end(line);
    std::size_t length = std::size_t(end - line);
    const char* p = end;
    Word type, value, size;
    if (length == 0 || !next_word(p, type) || !next_word(p, value)) return false;
    uint64_t size_value = next_word(p, size) ? read_number(size.start) : 0;
    if (type.length != 1 || !std::strchr("aAbBdDtT", type.start[0])) return false;
    if (type.start[0] == 'd' && size_value == 4) return false;
    if (std::strncmp(line, "_$STATIC", 8) == 0) return false;
    ok = sink.symbol(read_number(value.start), line, length);
    return true;
}

} // namespace

bool find_sym_format(const char* name, SymFormat& format) {
    for (std::size_t i = 0; i < sizeof format_names / sizeof format_names[0]; ++i) {
        if (std::strcmp(name, format_names[i]) == 0) {
            format = SymFormat(i);
            return true;
        }
    }
    return false;
}

SymLineReader::Result SymLineReader::read(const char* line, std::size_t length, SymSink& sink) {
    // A CR before the line break belongs to the break: files written on
    // other systems still match the exact heading lines.
    if (length > 0 && line[length - 1] == '\r') --length;
    const char* p = line;
    Word first, second;
    uint32_t v = 0, w = 0;
    bool ok = true;
    switch (format_) {
    case SymFormat::arm:
        if (next_word(p, first) && next_word(p, second))
            ok = sink.symbol(hex_run(second.start), first.start, first.length);
        break;
    case SymFormat::ksyms:
    case SymFormat::ksyms_r:
    case SymFormat::ksyms_rsmp:
    case SymFormat::ksyms_r2gig:
    case SymFormat::ksyms_rsmp2gig:
        if (next_word(p, first) && next_word(p, second)) {
            std::size_t n = second.length;
            if (format_ != SymFormat::ksyms) {
                const char* suffix = format_names[int(format_)] + 5; // after "ksyms"
                cut_version(second, n, suffix, 8);
                cut_version(second, n, suffix, 16);
            }
            ok = sink.symbol(hex_run(first.start), second.start, n);
        }
        break;
    case SymFormat::aix_nm:
        aix_line(line, sink, ok);
        break;
    case SymFormat::map:
        if (!in_section_) {
            in_section_ = is_line(line, length, "  Address         Publics by Value");
        } else if (scan_x(p, v) && *p == ':' && scan_x(++p, w) && is_space_char(*p) &&
                   next_word(p, first)) {
            ok = sink.symbol(uint32_t(v << 16 | w), first.start, first.length);
        }
        break;
    case SymFormat::nw_wc_code:
    case SymFormat::nw_wc_data:
        if (std::strncmp(line, format_ == SymFormat::nw_wc_code ? "CODE:" : "DATA:", 5) == 0 &&
            scan_x(p += 5, v) && *p && next_word(++p, first))
            ok = sink.symbol(v, first.start, first.length);
        break;
    case SymFormat::nw_nw_code:
    case SymFormat::nw_nw_data:
        if (is_line(line, length, "Publics By Address")) {
            in_section_ = true;
        } else if (length == 0) {
            in_section_ = false;
        } else if (in_section_ &&
                   std::strncmp(line, format_ == SymFormat::nw_nw_code ? "  CODE " : "  DATA ",
                                7) == 0 &&
                   scan_x(p += 7, v) && is_space_char(*p) && next_word(p, first)) {
            ok = sink.symbol(v, first.start, first.length);
        }
        break;
    case SymFormat::l80: {
        if (line[0] == '\x1a') return end_of_file;
        // Words part at these four only, unlike the other formats.
        const char* separators = " \t\r\n";
        for (;;) {
            p += std::strspn(p, separators);
            const char* address = p;
            p += std::strcspn(p, separators);
            if (p == address) break;
            const char* name = p + std::strspn(p, separators);
            std::size_t n = std::strcspn(name, separators);
            if (n == 0) break;
            uint32_t a = 0;
            if (!scan_x(address, a) || address > p) a = 0;
            if (!(ok = sink.symbol(a, name, n))) break;
            p = name + n;
        }
        break;
    }
    case SymFormat::noi:
        if (std::strncmp(line, "DEF ", 4) == 0 && std::strncmp(line + 4, ".__", 3) != 0 &&
            std::strncmp(line + 4, "s__", 3) != 0 && std::strncmp(line + 4, "l__", 3) != 0) {
            p += 4;
            if (next_word(p, first) && scan_i(p, v)) ok = sink.symbol(v, first.start, first.length);
        }
        break;
    }
    return ok ? more : no_memory;
}
