#include "browse/line_datum_fl.h"

#include "defs/model.h"
#include "expr/field_value.h"
#include "render/value_format.h"

void LineDatumFl::put_value(TextOut& out) const {
    const bool suppressed = field->flags & attr_suppress;
    if (suppressed) out.put("( ");
    if (field->flags & attr_valid) out.put(is_valid(*field, address) ? "++ " : "-- ");
    if (field->detail > 0) {
        write_value(*field, out, address, field->detail - 1u);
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
