/*
 * Turns a field and an address into a number. Number types are fetched from memory; expr fields go
 * through the memo, then the computation bound, then their text, and the result is cut to the
 * field's bits. code_address reads through field_value once or twice, is_valid evaluates a text of
 * its own, and pointer_target is arithmetic on a value already read.
 */
#include "expr/field_value.h"

#include "defs/model.h"
#include "expr/evaluate.h"
#include "expr/field_memo.h"
#include "expr/field_text.h"
#include "expr/instance_text.h"
#include "mem/numbers.h"

bool field_value(const Field& field, uint64_t address, uint64_t base, ByteOrder order,
                 uint64_t& out) {
    if (is_number_type(field.type))
        return fetch_bits(int(field.type), field.bits, read_flags(field.flags, order), address,
                          out);
    if (field.type != ft_expr) return false;
    if (memo_lookup(field, address, out)) return true;
    if (!memo_may_compute()) return false;
    uint64_t v;
    if (!evaluate_instance_text(field.expr_text, field.expr_read, field.parent, address, base, v))
        return false;
    // The memo holds the value after extraction, so a hit needs no further work.
    out =
        (field.flags & attr_signed) ? field.bits.extract_signed(v) : field.bits.extract_unsigned(v);
    memo_store(field, address, out);
    return true;
}

bool code_address(const Field& field, uint64_t address, uint64_t base, ByteOrder order,
                  uint64_t& out) {
    uint64_t v;
    if (!field_value(field, address, base, order, v)) return false;
    if (!(field.flags & attr_glue)) {
        out = v;
        return true;
    }
    if (field.type == ft_expr) return false;
    // v is used as an address here: the same field description is read a second time.
    return field_value(field, v, base, order, out);
}

bool is_valid(const Field& field, uint64_t address, uint64_t base) {
    if (!(field.flags & attr_valid)) return true;
    uint64_t v;
    return evaluate_instance_text(field.valid_text, field.valid_read, field.parent, address, base,
                                  v) &&
           v != 0;
}

uint64_t pointer_target(const Field& field, uint64_t value, const Defn* target, uint64_t address) {
    uint64_t v = value;
    if ((field.flags & attr_mul) && target) v *= target->size;
    v = v * field.mult + field.add;
    if (field.flags & attr_rel) v += address;
    // 0x12340010 is segment 0x1234 and offset 0x10, giving 0x12350; the mask keeps 20 bits.
    if (field.flags & attr_seg) v = (((v >> 16) & 0xFFFF) * 16 + (v & 0xFFFF)) & 0xFFFFF;
    if (uint32_t code = align_code(field.flags)) {
        uint64_t a = align_bytes(code);
        // Rounds up: 0x11 with a = 8 becomes 0x18.
        v = (v + a - 1) / a * a;
    }
    return v;
}
