// The primary expressions: constants, names, dot, parentheses, the
// backquoted default and the built-ins that name things (addr, map, sizeof,
// offsetof, valof, sym_base, sym_offset). Memory built-ins are in
// memory_builtins.cc.

#include "defs/messages.h"
#include "defs/parser.h"
#include "expr/eval_parts.h"
#include "expr/expr_messages.h"
#include "expr/field_value.h"
#include "mem/address_space.h"
#include "sym/sym_table.h"

#include <string>

namespace {
void report_not_unique(Parser& p, std::string_view name, const char* what, const SharedStr& in) {
    std::string text = "\"";
    text.append(name);
    text += what;
    text += in.c_str();
    p.report_error(text);
}

void report_named(Parser& p, std::string_view name, const char* what) {
    std::string text(name);
    text += what;
    p.report_error(text);
}

// name -> id, resolved as a field of the context def, a constant, a symbol
// or the only maplet of that name, first match first.
bool eval_name(Parser& p, uint64_t& out) {
    std::string name;
    if (!p.parse_id(name)) return false;
    if (p.def) {
        if (const Field* f = find_field(p.def, name))
            return field_path_value(p, name, *f, *p.def, p.base, out);
    }
    if (const Var* v = find_var(name)) {
        out = v->value;
        return true;
    }
    if (sym_table().find_by_name(name.c_str(), out)) return true;
    if (find_maplet_anywhere(name, out)) return true;
    report_named(p, name, msg_not_valid);
    return false;
}

// default -> ` id expression `: the constant when it exists, else the
// expression, which is evaluated either way.
bool eval_backquote(Parser& p, uint64_t& out) {
    p.advance();
    std::string name;
    if (!p.parse_id(name)) return false;
    uint64_t fallback;
    if (!eval_expression(p, fallback)) return false;
    if (!p.expect(k_backquote)) return false;
    const Var* v = find_var(name);
    out = v ? v->value : fallback;
    return true;
}

// map id text
bool eval_map(Parser& p, uint64_t& out) {
    p.advance();
    std::string map_name;
    if (!p.parse_id(map_name)) return false;
    const Map* m = find_map(map_name);
    if (!m) {
        report_named(p, map_name, msg_not_a_map);
        return false;
    }
    std::string name;
    if (!p.parse_text(name)) return false;
    const Maplet* ml = find_maplet(m, name);
    if (!ml) {
        report_not_unique(p, name, msg_not_unique_maplet, m->name);
        return false;
    }
    out = ml->value;
    return true;
}

// The def named by the current identifier, reported when there is none.
const Defn* def_operand(Parser& p) {
    std::string name;
    if (!p.parse_id(name)) return nullptr;
    const Defn* d = find_def(name);
    if (!d) report_named(p, name, msg_not_a_def);
    return d;
}

// The bytes readable from `address` on, across adjacent sections. A
// section that answers byte by byte (an extension) is counted that way, up
// to a bound, since it may answer the whole address space.
uint64_t readable_from(uint64_t address) {
    constexpr uint64_t bytewise_max = uint64_t{1} << 20;
    AddressSpace& space = address_space();
    uint64_t total = 0, bytewise = 0;
    for (;;) {
        ByteSpan run = space.span_at(address, SIZE_MAX);
        uint64_t n = run.size;
        if (n == 0) {
            uint8_t byte;
            if (bytewise == bytewise_max || !space.fetch_byte(address, byte)) return total;
            ++bytewise;
            n = 1;
        }
        total += n;
        if (__builtin_add_overflow(address, n, &address) || address == 0) return total;
    }
}

// sizeof id | sizeof ( expression )
bool eval_sizeof(Parser& p, uint64_t& out) {
    p.advance();
    if (p.at(k_lparen)) {
        p.advance();
        uint64_t address;
        if (!eval_expression(p, address) || !p.expect(k_rparen)) return false;
        out = readable_from(address);
        return true;
    }
    const Defn* d = def_operand(p);
    if (!d) return false;
    out = d->size;
    return true;
}

// offsetof id text
bool eval_offsetof(Parser& p, uint64_t& out) {
    p.advance();
    const Defn* d = def_operand(p);
    if (!d) return false;
    std::string name;
    if (!p.parse_text(name)) {
        p.report_expected_kind(k_string);
        return false;
    }
    const Field* f = find_field(d, name);
    if (!f) {
        report_not_unique(p, name, msg_not_unique_field, d->name);
        return false;
    }
    out = f->offset;
    return true;
}

// valof text, with any [ ], . and -> that follow
bool eval_valof(Parser& p, uint64_t& out) {
    p.advance();
    if (!p.def) {
        p.report_error(msg_valof_not_appropriate);
        return false;
    }
    std::string name;
    if (!p.parse_text(name)) return false;
    const Field* f = find_field(p.def, name);
    if (!f) {
        report_not_unique(p, name, msg_not_unique_field, p.def->name);
        return false;
    }
    return field_path_value(p, name, *f, *p.def, p.base, out);
}

// ( sym_base | sym_offset ) ( address )
bool eval_symbol_part(Parser& p, uint64_t& out) {
    bool want_base = p.at(k_sym_base);
    p.advance();
    if (!p.expect(k_lparen)) return false;
    uint64_t address;
    if (!eval_expression(p, address)) return false;
    const char* name;
    uint64_t offset;
    if (!sym_table().find_by_address(address, name, offset)) {
        p.report_error(msg_no_symbol);
        return false;
    }
    out = want_base ? address - offset : offset;
    return p.expect(k_rparen);
}

// Characters folded in from the left, a byte each; only the last 8 stay.
uint64_t character_value(const Sym& s) {
    uint64_t v = 0;
    for (char c : s.name()) v = (v << 8) | static_cast<unsigned char>(c);
    return v;
}
} // namespace

bool eval_primary(Parser& p, uint64_t& out) {
    switch (p.kind()) {
    case k_integer:
        out = p.sym().value;
        p.advance();
        return true;
    case k_char:
        out = character_value(p.sym());
        p.advance();
        return true;
    case k_ident:
        return eval_name(p, out);
    case k_dot:
        if (!p.dot) {
            p.report_error(msg_dot_not_valid);
            return false;
        }
        out = *p.dot;
        ++p.dot_reads;
        p.advance();
        return true;
    case k_lparen:
        p.advance();
        return eval_expression(p, out) && p.expect(k_rparen);
    case k_backquote:
        return eval_backquote(p, out);
    case k_addr: {
        p.advance();
        std::string name;
        if (!p.parse_text(name)) return false;
        out = p.symbol_address(name);
        return true;
    }
    case k_map:
        return eval_map(p, out);
    case k_sizeof:
        return eval_sizeof(p, out);
    case k_offsetof:
        return eval_offsetof(p, out);
    case k_valof:
        return eval_valof(p, out);
    case k_lbracket:
        return eval_memory_reference(p, out);
    case k_lsearch:
        return eval_pattern_search(p, out);
    case k_strlen:
        return eval_strlen(p, out);
    case k_sym_base:
    case k_sym_offset:
        return eval_symbol_part(p, out);
    case k_sum:
    case k_xor:
        return eval_sum_xor(p, out);
    default:
        p.report_error(msg_bad_expression);
        return false;
    }
}
