// Field paths inside expressions: name [ index ] { . subfield | -> subfield }.

#include "defs/parser.h"
#include "expr/eval_parts.h"
#include "expr/expr_messages.h"
#include "expr/field_value.h"
#include "expr/instance_layout.h"

#include <string>

namespace {
// Field evaluations started from expressions now in progress; raised and
// lowered in pairs, 0 whenever no evaluation is running.
int32_t field_nesting = 0;

// Raises the count for its lifetime, so that each early return lowers it again.
struct FieldNesting {
    FieldNesting() { ++field_nesting; }
    ~FieldNesting() { --field_nesting; }
    FieldNesting(const FieldNesting&) = delete;
    FieldNesting& operator=(const FieldNesting&) = delete;
};

// "\"name\" from within def D" + what
void report_in_def(Parser& p, std::string_view name, const Defn& def, const char* what) {
    std::string text = "\"";
    text.append(name);
    text += msg_from_within_def;
    text += def.name.c_str();
    text += what;
    p.report_error(text);
}

// The rest of a path that begins at an absent field: read, not followed.
bool skip_path(Parser& p) {
    // Index expressions are still evaluated and can fail, but names after . and -> are only parsed
    // and not looked up: with opt absent, opt.len[2] reads .len and [2] and stops at the next
    // symbol.
    for (;;) {
        if (p.at(k_lbracket)) {
            p.advance();
            uint64_t index;
            if (!eval_expression(p, index) || !p.expect(k_rbracket)) return false;
        } else if (p.at(k_dot) || p.at(k_arrow)) {
            p.advance();
            std::string name;
            if (p.at(k_valof)) {
                p.advance();
                if (!p.parse_text(name)) return false;
            } else if (!p.parse_id(name)) {
                return false;
            }
        } else {
            return true;
        }
    }
}
} // namespace

bool field_path_value(Parser& p, std::string_view name, const Field& field, const Defn& def,
                      uint64_t base, uint64_t& out) {
    if (field_nesting >= field_nesting_max) {
        p.report_error(msg_field_nesting);
        return false;
    }
    FieldPlace place;
    bool later;
    if (!field_place(def, base, field, place, later)) {
        report_in_def(p, name, def, later ? msg_placed_later : msg_cant_be_evaluated);
        return false;
    }
    if (!place.present) {
        // Set before the rest is read, so the whole path is 0 when skip_path succeeds.
        out = 0;
        return skip_path(p);
    }
    // Without an index the path means element 0, which lies at the field's own address.
    uint64_t a = place.address;
    if (p.at(k_lbracket)) {
        p.advance();
        uint64_t index;
        if (!eval_expression(p, index) || !p.expect(k_rbracket)) return false;
        // Elements laid out one by one are read only where they are, even
        // when there are none.
        const bool walked = place.varying() ||
                            (field.type == ft_def && field.def && field.def->follows_data) ||
                            (field.layout && field.layout->records);
        if (!walked) {
            // Unsigned arithmetic: with elements of 4 bytes at 0x1000, index 3 gives 0x100C, and
            // index -1 wraps round to 0xFFC.
            a += field.element_size * index;
        } else if (!place.varying() || !place.element_address(index, a)) {
            report_in_def(p, name, def, msg_cant_be_evaluated);
            return false;
        }
    }
    uint64_t v = 0;
    switch (field.type) {
    case ft_def:
        if (!p.at(k_dot) || !field.def) {
            report_in_def(p, name, def, msg_needs_subfield);
            return false;
        }
        p.advance();
        // The def's instance begins at the element's address, which becomes the base for the
        // subfield.
        return subfield_path_value(p, *field.def, a, out);
    case ft_buf:
        report_in_def(p, name, def, msg_not_numeric);
        return false;
    default: {
        bool ok;
        {
            // The block ends this level before any -> is followed; subfield_path_value takes one
            // of its own.
            FieldNesting nested;
            ok = field_value(field, a, base, place.order, v);
        }
        if (!ok) {
            report_in_def(p, name, def, msg_cant_be_evaluated);
            return false;
        }
    }
    }
    if (!p.at(k_arrow)) {
        out = v;
        return true;
    }
    p.advance();
    if (!(field.flags & attr_ptr)) {
        report_in_def(p, name, def, msg_not_a_pointer);
        return false;
    }
    // The target is looked up by name at each use, not kept in the field.
    const Defn* target = find_def(field.target_name.c_str());
    if (!target) {
        report_in_def(p, name, def, msg_undefined_target);
        return false;
    }
    // A field with attr_null lets 0 through, and the path goes on at the address that
    // pointer_target makes of 0.
    if (v == 0 && !(field.flags & attr_null)) {
        report_in_def(p, name, def, msg_null_pointer);
        return false;
    }
    return subfield_path_value(p, *target, pointer_target(field, v, target, a), out);
}

// Follows field_path_value for a bare name but has no parser, so failures return false with no
// message.
bool plain_field_value(const Field& field, uint64_t base, uint64_t& out) {
    if (field_nesting >= field_nesting_max) return false;
    if (field.type == ft_def || field.type == ft_buf) return false;
    FieldNesting nested;
    // In a fixed layout the address is just base + offset, so no layout is looked up.
    if (field.parent && !field.parent->follows_data)
        return field_value(field, base + field.offset, base, ByteOrder::as_field, out);
    FieldPlace place;
    bool later;
    // A field without a parent has no def to be laid out in, so it has no value here.
    if (!field.parent || !field_place(*field.parent, base, field, place, later)) return false;
    if (!place.present) {
        out = 0;
        return true;
    }
    return field_value(field, place.address, base, place.order, out);
}

bool subfield_path_value(Parser& p, const Defn& def, uint64_t base, uint64_t& out) {
    std::string name;
    if (p.at(k_ident)) {
        if (!p.parse_id(name)) return false;
    } else if (p.at(k_valof)) {
        p.advance();
        if (!p.parse_text(name)) return false;
    } else {
        p.report_error(msg_bad_nested_name);
        return false;
    }
    // A null result gets the one message, whatever the reason for it.
    const Field* f = find_field(&def, name);
    if (!f) {
        std::string text = "\"" + name + msg_not_unique_field + def.name.c_str();
        p.report_error(text);
        return false;
    }
    // Held until the rest of the path is done, so each . or -> adds a level: in a.b.c, c is
    // evaluated two levels above a.
    FieldNesting nested;
    return field_path_value(p, name, *f, def, base, out);
}
