// A field's declaration written back out as definition-language text.

#include "base/number_text.h"
#include "base/quote_escape.h"
#include "defs/model.h"
#include "render/value_format.h"

namespace {

// The formatter returns the end of what it wrote, so the difference is the length and no
// terminator is needed. The largest 64-bit value takes 20 digits, which fits the 24 bytes.
void put_decimal(TextOut& out, uint64_t value) {
    char buf[24];
    out.put(buf, std::size_t(format_decimal(buf, value) - buf));
}

void put_hex_short(TextOut& out, uint64_t value) {
    char buf[24];
    out.put(buf, std::size_t(format_hex_short(buf, value) - buf));
}

// A double-quoted expression text, each '"' inside preceded by a backslash.
void put_quoted(TextOut& out, const SharedStr& text) {
    SharedStr escaped = quote_escape(text.c_str());
    out.put('"');
    out.put(escaped.c_str(), escaped.length());
    out.put('"');
}

// Indexed by the field type itself, so the order must follow the values of the number types.
const char* const number_type_names[] = {"n8", "n16", "n24", "n32", "n40", "n48", "n56", "n64"};

struct ModeName {
    uint32_t bit;
    const char* text;
};
// At most one of these is written, the first whose bit is set, so the order decides.
constexpr ModeName number_modes[] = {
    {attr_asc, " asc"}, {attr_ebc, " ebc"}, {attr_bin, " bin"},   {attr_oct, " oct"},
    {attr_dec, " dec"}, {attr_hex, " hex"}, {attr_time, " time"}, {attr_sym, " sym"},
};
// Each of these whose bit is set is written, so zterm can follow asc, ebc or hex.
constexpr ModeName buf_modes[] = {
    {attr_asc, " asc"}, {attr_ebc, " ebc"}, {attr_hex, " hex"}, {attr_zterm, " zterm"}};

// A buffer's length: its text, or the number.
void put_length(TextOut& out, const FieldLayout* l, uint64_t length) {
    // A length given as an expression is written back as its text; the number serves only without
    // one.
    if (l && !l->length_text.empty())
        put_quoted(out, l->length_text);
    else
        put_decimal(out, length);
}

void put_type(const Field& f, TextOut& out) {
    const FieldLayout* l = f.layout.get();
    if (is_number_type(f.type)) {
        out.put(number_type_names[f.type]);
    } else if (f.type == ft_expr) {
        out.put("expr ");
        put_quoted(out, f.expr_text);
    } else if (f.type == ft_buf) {
        out.put("buf ");
        put_length(out, l, f.element_size);
    } else if (f.def) {
        // With records set, the def's name follows a buffer length, as in "buf 64 name".
        if (l && l->records) {
            out.put("buf ");
            put_length(out, l, l->length);
            out.put(' ');
        }
        out.put(f.def->name);
    } else {
        out.put("???");
    }
}

void put_pointer(const Field& f, TextOut& out) {
    out.put(" ptr ");
    out.put(f.target_name);
    if (f.flags & attr_null) out.put(" null");
    if (f.flags & attr_mul) out.put(" mul");
    // A mult of 1 is left out, as is an add of 0 below.
    if (f.mult != 1) {
        out.put(" mult ");
        put_hex_short(out, f.mult);
    }
    if (f.add != 0) {
        out.put(" add ");
        // A negative add is written as a minus sign and its magnitude: -8 gives " add -0x8" rather
        // than sixteen hex digits.
        if (int64_t(f.add) < 0) {
            out.put('-');
            put_hex_short(out, 0 - f.add);
        } else {
            put_hex_short(out, f.add);
        }
    }
    if (f.flags & attr_rel) out.put(" rel");
    if (f.flags & attr_seg) out.put(" segoff");
    if (uint32_t code = align_code(f.flags); code != 0) {
        out.put(" align ");
        put_decimal(out, align_bytes(code));
    }
}

void put_number_attributes(const Field& f, TextOut& out) {
    // A single byte has no byte order, so be is written only from n16 up.
    if (f.flags & attr_be && f.type >= ft_n16 && f.type <= ft_n64) out.put(" be");
    if (!f.bits.is_whole()) {
        out.put(" bits ");
        put_decimal(out, f.bits.ms);
        out.put(':');
        put_decimal(out, f.bits.ls);
    }
    if (f.flags & attr_signed) out.put(" signed");
    // A map takes the place of a display mode; the word stays even when the field has no map to
    // name.
    if (f.flags & attr_map) {
        out.put(" map ");
        if (f.map) out.put(f.map->name);
    } else {
        for (const ModeName& m : number_modes) {
            if (f.flags & m.bit) {
                out.put(m.text);
                break;
            }
        }
    }
    if (f.flags & attr_ptr) put_pointer(f, out);
    if (f.flags & attr_code) {
        out.put(" code");
        if (f.flags & attr_lj)
            out.put(" lj");
        else if (f.flags & attr_glue)
            out.put(" glue");
    }
}

void put_layout(const FieldLayout& l, TextOut& out) {
    // The entries refer to the texts in l, so the table is built on each call. Its order is the
    // order in the output.
    const struct {
        const char* word;
        const SharedStr& text;
    } texts[] = {{" count ", l.count_text},
                 {" while ", l.while_text},
                 {" if ", l.if_text},
                 {" addr ", l.addr_text}};
    for (const auto& t : texts) {
        if (t.text.empty()) continue;
        out.put(t.word);
        put_quoted(out, t.text);
    }
}

} // namespace

// Appends the parts in a fixed order: count 4 gives "4 ", put_type adds "n16", and
// put_number_attributes adds " be", " signed" and " dec". A count of 1 is left out, while 0 is
// written.
void write_declaration(const Field& field, TextOut& out, bool layout_texts) {
    if (field.count != 1) {
        put_decimal(out, field.count);
        out.put(' ');
    }
    put_type(field, out);
    if (field.type == ft_buf) {
        for (const ModeName& m : buf_modes)
            if (field.flags & m.bit) out.put(m.text);
    } else if (field.type != ft_def) {
        put_number_attributes(field, out);
    }
    // Without layout_texts only the count, while, if and addr texts are dropped; a buffer's length
    // text comes from put_type and stays.
    if (field.layout && layout_texts) put_layout(*field.layout, out);
    if (field.width != 0) {
        out.put(" width ");
        put_decimal(out, field.width);
    }
    if (field.flags & attr_tag) out.put(" tag");
    if (!field.valid_text.empty()) {
        out.put(" valid ");
        put_quoted(out, field.valid_text);
    }
}
