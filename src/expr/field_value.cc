#include "expr/field_value.h"

#include "defs/model.h"
#include "expr/evaluate.h"
#include "expr/field_memo.h"
#include "expr/field_text.h"
#include "mem/numbers.h"

namespace {
// The text as read, read again only when the field's text has changed.
const FieldText& read_text(const SharedStr& text, std::shared_ptr<const FieldText>& cache) {
    if (!cache || cache->source.c_str() != text.c_str())
        cache = std::make_shared<const FieldText>(read_field_text(text));
    return *cache;
}

// The texts of a field are evaluated for its instance: dot is the field's
// address, the def its parent at the address minus the field's offset.
bool evaluate_for_instance(const SharedStr& text, std::shared_ptr<const FieldText>& cache,
                           const Field& field, uint64_t address, uint64_t& out) {
    const FieldText& t = read_text(text, cache);
    uint64_t base = address - field.offset;
    if (!t.compiled.empty()) {
        FieldMemoScope memo;
        bool parse;
        if (t.compiled.evaluate(out, &address, field.parent, base, parse)) return true;
        if (!parse) return false;
    }
    if (!t.usable) return evaluate_text(text.c_str(), false, out, &address, field.parent, base);
    return evaluate_symbols(t.symbols, out, &address, field.parent, base);
}
} // namespace

bool field_value(const Field& field, uint64_t address, uint64_t& out) {
    if (is_number_type(field.type))
        return fetch_bits(int(field.type), field.bits, field.flags, address, out);
    if (field.type != ft_expr) return false;
    if (memo_lookup(field, address, out)) return true;
    if (!memo_may_compute()) return false;
    uint64_t v;
    if (!evaluate_for_instance(field.expr_text, field.expr_read, field, address, v)) return false;
    out =
        (field.flags & attr_signed) ? field.bits.extract_signed(v) : field.bits.extract_unsigned(v);
    memo_store(field, address, out);
    return true;
}

bool code_address(const Field& field, uint64_t address, uint64_t& out) {
    uint64_t v;
    if (!field_value(field, address, v)) return false;
    if (!(field.flags & attr_glue)) {
        out = v;
        return true;
    }
    if (field.type == ft_expr) return false;
    return field_value(field, v, out);
}

bool is_valid(const Field& field, uint64_t address) {
    if (!(field.flags & attr_valid)) return true;
    uint64_t v;
    return evaluate_for_instance(field.valid_text, field.valid_read, field, address, v) && v != 0;
}

uint64_t pointer_target(const Field& field, uint64_t value, const Defn* target, uint64_t address) {
    uint64_t v = value;
    if ((field.flags & attr_mul) && target) v *= target->size;
    v = v * field.mult + field.add;
    if (field.flags & attr_rel) v += address;
    if (field.flags & attr_seg) v = (((v >> 16) & 0xFFFF) * 16 + (v & 0xFFFF)) & 0xFFFFF;
    if (uint32_t code = align_code(field.flags)) {
        uint64_t a = align_bytes(code);
        v = (v + a - 1) / a * a;
    }
    return v;
}
