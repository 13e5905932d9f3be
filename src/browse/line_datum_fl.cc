/*
 * Turns a field's current place into text: text asks put_value, which asks place where the data
 * lies and then writes marks and value. Since place is virtual, a subclass can move the field and
 * still share the rest.
 */
#include "browse/line_datum_fl.h"

#include "defs/model.h"
#include "expr/field_value.h"
#include "render/value_format.h"

LineDatumFl::LineDatumFl(uint64_t address, uint64_t base, Field* field, int32_t tagged)
    : LineDatum(tagged), address(address), field(field), base(base), length(field->element_size) {}

FieldPlace LineDatumFl::place() const {
    FieldPlace p;
    p.address = address;
    p.count = field->count;
    p.element_size = length;
    // Covers all elements: 4 of 8 bytes make 32.
    p.extent = field->count * length;
    p.order = order;
    // One instance of a def of varying size (a parents, list or element
    // line's) is as long as its own layout.
    const Defn* def = field->def;
    if (field->type == ft_def && def && def->follows_data && field->count == 1 && !field->layout) {
        p.element_size = p.extent = instance_layout(*def, address)->size;
    }
    return p;
}

void LineDatumFl::put_value(TextOut& out) const {
    put_value(out, place());
}

void LineDatumFl::put_value(TextOut& out, const FieldPlace& p) const {
    const bool suppressed = field->flags & attr_suppress;
    if (suppressed) out.put("( ");
    // An absent field or one that failed to lay out has no value to check, so it gets no mark.
    if ((field->flags & attr_valid) && p.present && !p.failed)
        out.put(is_valid(*field, p.address, base) ? "++ " : "-- ");
    if (field->detail > 0) {
        // This level uses up one step of detail, so detail 3 passes 2 on.
        write_value(*field, out, p, base, field->detail - 1u);
    } else {
        write_declaration(*field, out);
    }
    if (suppressed) out.put(" )");
}

SharedStr LineDatumFl::text() const {
    TextOut out;
    put_value(out);
    return out.shared();
}
