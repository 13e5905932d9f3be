// Def bodies: struct and union bodies, their members and field declarations.

#include <algorithm>

#include "base/depth_guard.h"
#include "defs/attribute_keywords.h"
#include "defs/messages.h"
#include "defs/parser.h"

namespace {

// Turns the text of a def body into fields with fixed offsets, all added to one Defn even when
// bodies nest. A running offset is passed by reference through parse_body, parse_member and
// parse_field, and each moves it past what it has read. Every such move is also recorded in
// d->steps, so that the layout can be replayed when it depends on data; a new way of moving the
// offset needs a step too. parse_field gathers type, attributes and layout texts in a FieldDecl
// first, because later parts can change or forbid earlier ones, and only then makes the Field.
uint64_t align_up(uint64_t offset, uint64_t a) {
    return (offset + a - 1) / a * a;
}

// The symbols that can begin the count of a field declaration.
constexpr TokenSet count_starts = {
    k_integer, k_char,   k_dot, k_backquote, k_plus,  k_minus,    k_tilde,   k_bang,   k_lparen,
    k_addr,    k_sizeof, k_map, k_offsetof,  k_valof, k_lbracket, k_lsearch, k_strlen,
};

// The symbols that can begin a text.
constexpr TokenSet text_starts = {k_string, k_hexstr, k_id2str, k_expr2str};

// One empty text shared by the initial values in FieldDecl, built on the first call.
const SharedStr& empty_str() {
    static const SharedStr empty;
    return empty;
}

} // namespace

// The values of a field declaration before the Field is made.
struct FieldDecl {
    uint64_t offset = 0;
    FieldType type = ft_n8;
    BitRange bits;
    uint32_t flags = 0;
    uint64_t element_size = 1;
    Defn* def = nullptr;
    SharedStr expr_text = empty_str();
    SharedStr target_name = empty_str();
    uint64_t add = 0;
    uint64_t mult = 1;
    Map* map = nullptr;
    uint16_t detail = 1;
    uint16_t width = 0;
    SharedStr valid_text = empty_str();
    std::shared_ptr<FieldLayout> layout; // made by the first layout form
    // A null layout means that no layout form was used, and parse_field tests for exactly that;
    // call this only when there is something to store.
    FieldLayout& layout_texts() {
        if (!layout) layout = std::make_shared<FieldLayout>();
        return *layout;
    }
};

namespace {
// Bytes the field takes in the fixed layout, where every layout text is 0.
uint64_t fixed_extent(const FieldDecl& f, uint64_t count) {
    if (!f.layout) return count * f.element_size;
    const FieldLayout& l = *f.layout;
    // The size or place of such a field is known only from data, so the fixed layout gives it no
    // room and the next field starts at the same offset.
    if (!l.count_text.empty() || !l.while_text.empty() || !l.if_text.empty() ||
        !l.addr_text.empty() || !l.length_text.empty())
        return 0;
    // A record buffer takes its declared length, whatever the size of its records; a plain field
    // of four 2-byte elements takes 8.
    return l.records ? l.length : count * f.element_size;
}
} // namespace

/* body -> ( "{" | STRUCT "{" | UNION "{" ) { member } "}" */
bool Parser::parse_body(Defn* d, uint64_t& offset) {
    bool is_union = at(k_union);
    if (at(k_struct) || at(k_union))
        advance();
    else if (!at(k_lbrace)) {
        report_error("expected {, struct or union");
        return false;
    }
    if (!expect(k_lbrace)) return false;
    DepthGuard depth(body_depth_, body_nesting_max);
    if (!depth) {
        report_error("struct or union bodies nested too deeply");
        return false;
    }
    // Attribute statements inside a body change the default flags for the fields after them.
    // Saving the flags here and restoring them below, on failure too, confines the change to this
    // body.
    uint32_t saved_flags = default_flags();
    d->steps.push_back(
        {is_union ? LayoutStep::open_union : LayoutStep::open_struct, alignments[align_open]});
    // Rounds up to a multiple: with an opening alignment of 4, offset 6 becomes 8 and 8 stays 8.
    offset = align_up(offset, alignments[align_open]);
    uint64_t start = offset, end = start;
    bool ok = true;
    while (ok && !at(k_rbrace)) {
        // Members of a union all begin at `start`, those of a struct where the last one ended. The
        // end is the furthest point reached: a 1-byte and a 4-byte member at 0 end at 4 in a
        // union. The maximum matters in a struct as well, since `at` can move the offset back.
        uint64_t m = is_union ? start : offset;
        ok = parse_member(d, m);
        end = std::max(end, m);
        if (!is_union) offset = m;
    }
    default_flags() = saved_flags;
    if (!ok) return false;
    d->steps.push_back({LayoutStep::close, alignments[align_close]});
    end = align_up(end, alignments[align_close]);
    offset = end;
    // Nested bodies share this Defn, so the size may only grow.
    if (end > d->size) d->size = end;
    return expect(k_rbrace);
}

/* member -> body | AT expression | ALIGN expression | ";" | attribute | field */
bool Parser::parse_member(Defn* d, uint64_t& offset) {
    switch (kind()) {
    case k_lbrace:
    case k_struct:
    case k_union:
        return parse_body(d, offset);
    case k_at: {
        advance();
        // Comparing the read counter before and after shows whether the expression used `.`. From
        // offset 8, `at . + 4` records a relative step of 4, while `at 12` records the absolute
        // 12. A backward move wraps in the subtraction, and unsigned addition undoes that.
        const uint64_t before = offset, reads = dot_reads;
        if (!evaluate_with_dot(offset, offset)) return false;
        // Replayed per instance: from the offset when it read `.`.
        if (dot_reads != reads)
            d->steps.push_back({LayoutStep::at_relative, offset - before});
        else
            d->steps.push_back({LayoutStep::at_absolute, offset});
        return true;
    }
    case k_align: {
        advance();
        uint64_t a = 0;
        if (!evaluate_plain(a)) return false;
        // align_up divides by this value, so zero must stop here.
        if (a == 0) {
            report_error(msg_strange_alignment);
            return false;
        }
        offset = align_up(offset, a);
        d->steps.push_back({LayoutStep::align, a});
        return true;
    }
    case k_semicolon:
        advance();
        return true;
    default:
        return accept_attribute_statement() || parse_field(d, offset);
    }
}

/* attribute -> WORD | MAP id | PTR id | ADD expression | MULT expression
              | ALIGN expression | OPEN | VALID text | WIDTH expression | bitrange */
bool Parser::parse_attribute(const AttributeKeyword& a, FieldDecl& f) {
    // parse_bit_range skips the keyword itself, so this must come before the advance() below.
    if (a.operand == AttributeOperand::bit_range) return parse_bit_range(f.bits);
    advance();
    switch (a.operand) {
    case AttributeOperand::statement:
    case AttributeOperand::none:
    case AttributeOperand::bit_range:
        break;
    case AttributeOperand::map_name: {
        std::string name;
        if (!parse_id(name)) return false;
        f.map = find_map(name);
        if (!f.map) {
            report_error(name + msg_not_a_map);
            return false;
        }
        break;
    }
    case AttributeOperand::ptr_target: {
        std::string name;
        if (!parse_id(name)) return false;
        // Only the name is kept; unlike a map, the target is not looked up here, so an unknown
        // name raises no error at this point.
        f.target_name = SharedStr(name.data(), name.size());
        break;
    }
    case AttributeOperand::add_value:
    case AttributeOperand::mult_value: {
        uint64_t v = 0;
        // `.` is the offset of this field. Repeated forms combine: add 4 and add 8 give 12, mult 2
        // and mult 3 give 6.
        if (!evaluate_with_dot(v, f.offset)) return false;
        if (a.operand == AttributeOperand::add_value)
            f.add += v;
        else
            f.mult *= v;
        break;
    }
    case AttributeOperand::alignment: {
        // The pointer flag must already be set, by the defaults or by an attribute earlier in the
        // declaration.
        if (!is_number_type(f.type) || !(f.flags & attr_ptr)) {
            report_error("only numeric pointer fields have alignments");
            return false;
        }
        uint64_t v = 0;
        if (!evaluate_plain(v)) return false;
        // The code is the power of two: 16 gives 4 and 64 gives 6. Reaching 7 means that nothing
        // matched.
        uint32_t code = 0;
        while (code < 7 && (uint32_t{1} << code) != uint32_t(v)) ++code;
        if (code == 7) {
            report_error("only alignments of 1, 2, 4, 8, 16, 32 or 64 supported");
            return false;
        }
        f.flags = with_align_code(f.flags, code);
        break;
    }
    case AttributeOperand::detail:
        if (f.detail < field_detail_max) ++f.detail;
        break;
    case AttributeOperand::valid_text: {
        std::string text;
        if (!parse_text(text)) return false;
        // A second text is joined to the first as "( a ) && ( b )". The parentheses keep operators
        // inside either text from binding across the join.
        if (f.valid_text.empty())
            f.valid_text = SharedStr(text.data(), text.size());
        else
            f.valid_text = SharedStr("( ") + f.valid_text + " ) && ( " + text.c_str() + " )";
        break;
    }
    case AttributeOperand::width_value: {
        uint64_t v = 0;
        if (!evaluate_plain(v)) return false;
        // Limited before it is narrowed, since a bare cast to 16 bits would turn 65537 into 1.
        f.width = uint16_t(std::min<uint64_t>(v, field_width_max));
        break;
    }
    }
    f.flags = a.applied_to(f.flags);
    return true;
}

// `count`, `if` and `while` are ordinary identifiers that mean something only here. They cannot be
// mistaken for the field's name, which is a text and never starts with an identifier.
bool Parser::at_layout_attribute() const {
    if (kind() == k_addr) return true;
    if (kind() != k_ident) return false;
    std::string_view n = sym_.name();
    return n == "count" || n == "if" || n == "while";
}

/* layout -> ( COUNT | IF | WHILE | ADDR ) text */
bool Parser::parse_layout_attribute(FieldDecl& f) {
    const std::string word = kind() == k_addr ? "addr" : std::string(sym_.name());
    advance();
    std::string text;
    if (!parse_text(text)) return false;
    SharedStr t(text.data(), text.size());
    // Made only once the text has been read. A repeated form replaces the earlier text, whereas
    // repeated valid texts are joined.
    FieldLayout& l = f.layout_texts();
    if (word == "count")
        l.count_text = t;
    else if (word == "if")
        l.if_text = t;
    else if (word == "while")
        l.while_text = t;
    else
        l.addr_text = t;
    return true;
}

namespace {
// Misuse of the layout forms, reported once the declaration is read.
const char* layout_misuse(const FieldDecl& f, uint64_t count, bool at_symbol) {
    if (!f.layout) return nullptr;
    const FieldLayout& l = *f.layout;
    const bool counted = !l.count_text.empty(), repeated = !l.while_text.empty();
    if (f.type == ft_expr && (counted || repeated)) return msg_expr_elements;
    if (counted && repeated) return msg_count_with_while;
    // The text supplies the number of elements, so a fixed count other than 1 would contradict it.
    if ((counted || repeated) && count != 1) return msg_count_text_count;
    if (!l.addr_text.empty() && at_symbol) return msg_addr_with_at;
    return nullptr;
}
} // namespace

/* field -> [ count ] type { attribute } [ AT ] text */
bool Parser::parse_field(Defn* d, uint64_t& offset) {
    FieldDecl f;
    uint64_t count = 1;
    if (count_starts.contains(kind())) {
        if (!evaluate_plain(count)) return false;
    } else if (at(k_ident)) {
        std::string name;
        if (!parse_id(name)) return false;
        // An identifier here may be a variable giving the count or a def giving the type. It is
        // read whole, joined parts included, and pushed back as one symbol so that either reader
        // finds it again. A variable wins over a def of the same name.
        push_back(Sym(k_ident, name));
        if (find_var(name) && !evaluate_plain(count)) return false;
    }

    uint64_t alignment = 1;
    uint32_t bit_count = 64;
    if (kind() >= k_n8 && kind() <= k_n64) {
        // The number kinds are consecutive, so the distance from k_n8 gives everything: 2 means
        // type 2, 3 bytes and 24 bits.
        f.type = FieldType(kind() - k_n8);
        f.element_size = uint64_t(f.type) + 1;
        bit_count = 8 * uint32_t(f.element_size);
        alignment = alignments[int(align_n8) + int(f.type)];
        advance();
    } else if (at(k_buf)) {
        advance();
        f.type = ft_buf;
        if (text_starts.contains(kind())) {
            std::string text;
            if (!parse_text(text)) return false;
            f.layout_texts().length_text = SharedStr(text.data(), text.size());
            f.element_size = 0;
        } else if (!evaluate_with_dot(f.element_size, offset)) {
            return false;
        }
        // buf N D: records of def D fill the buffer.
        if (at(k_ident)) {
            // Looked up before anything is consumed: an identifier that is no def stays current,
            // so `count`, `if` and `while` still reach the attribute loop.
            if (Defn* records = find_def(sym_.name())) {
                std::string name;
                if (!parse_id(name)) return false;
                FieldLayout& l = f.layout_texts();
                l.records = records;
                // The length must be saved before element_size is overwritten. `buf 64 D` with a
                // 16-byte D keeps length 64 and element size 16.
                l.length = f.element_size;
                f.type = ft_def;
                f.def = records;
                f.element_size = records->size;
            }
        }
    } else if (at(k_expr)) {
        advance();
        f.type = ft_expr;
        f.element_size = 0;
        std::string text;
        if (!parse_text(text)) return false;
        f.expr_text = SharedStr(text.data(), text.size());
        if (count != 1) {
            report_warning("count of expressions should be 1");
            count = 1;
        }
    } else if (at(k_ident)) {
        std::string name;
        if (!parse_id(name)) return false;
        // The def must be complete by now, because its size is copied. def_statement adds a def
        // only after its body, so one cannot contain itself.
        f.def = find_def(name);
        if (!f.def) {
            report_error(name + msg_not_a_def);
            return false;
        }
        f.type = ft_def;
        f.element_size = f.def->size;
        alignment = alignments[align_def];
    } else {
        report_expected("datatype");
        return false;
    }

    offset = align_up(offset, alignment);
    // Set before the attributes are read, because add and mult use it as `.`.
    f.offset = offset;
    // Buffers and nested defs never use their range; it is whole 63:0.
    f.bits = whole_bits(bit_count / 8);
    f.flags = default_flags();
    for (;;) {
        if (const AttributeKeyword* a = find_field_attribute(kind())) {
            if (!parse_attribute(*a, f)) return false;
        } else if (at_layout_attribute()) {
            if (!parse_layout_attribute(f)) return false;
        } else {
            break;
        }
    }

    if ((f.flags & attr_lj) && (f.flags & attr_glue)) {
        f.flags &= ~attr_glue;
        report_warning("lj and glue shouldn't be used together");
    }
    if (f.type == ft_expr) f.flags &= ~attr_be;
    if (f.type == ft_buf) {
        // Exactly one display mode may remain; none, or several at once, falls back to hex.
        uint32_t mode = f.flags & attr_display_modes;
        if (mode != attr_asc && mode != attr_ebc && mode != attr_hex) mode = attr_hex;
        f.flags = mode | (f.flags & attr_buf_keeps);
    }
    if (f.type == ft_def) f.flags &= attr_def_keeps;
    const bool records = f.layout && f.layout->records;
    if (records) f.flags &= attr_def_keeps;
    // The masks above may have removed the map flag, and the pointer must not outlast it.
    if (!(f.flags & attr_map)) f.map = nullptr;

    bool at_symbol = accept(k_at);
    if (const char* misuse = layout_misuse(f, count, at_symbol)) {
        report_error(misuse);
        return false;
    }
    std::string name;
    if (!parse_text(name)) return false;
    SharedStr field_name(name.data(), name.size());
    // With `at`, the field's name is also the symbol to look up, and its address replaces the
    // running offset.
    if (at_symbol) f.offset = symbol_address(name);

    auto* field =
        new Field(f.offset, count, f.type, f.bits, f.element_size, f.def, f.flags, f.expr_text,
                  f.target_name, f.add, f.mult, f.map, field_name, f.detail, f.width, f.valid_text);
    field->layout = f.layout;
    add_field(d, field);
    // Keeps the recorded steps alive in def_statement. A nested def that depends on data makes
    // this one depend on it too.
    if (f.layout || (f.def && f.def->follows_data)) d->follows_data = true;
    // Narrower than follows_data: a field placed by an addr text lies elsewhere and does not
    // change the size of this def.
    const FieldLayout* l = f.layout.get();
    if ((l &&
         (!l->count_text.empty() || !l->while_text.empty() || !l->if_text.empty() ||
          !l->length_text.empty() || l->records) &&
         l->addr_text.empty()) ||
        (f.type == ft_def && f.def && f.def->size_varies))
        d->size_varies = true;
    d->steps.push_back({LayoutStep::place, alignment, field, at_symbol});
    offset = f.offset + fixed_extent(f, count);
    return true;
}
