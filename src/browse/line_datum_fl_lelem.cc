/*
 * Resolves the field's place once inside a layout scope, then appends address, length, index and
 * value.
 */
#include "browse/line_datum_fl_lelem.h"

#include "browse/columns.h"
#include "defs/model.h"

SharedStr LineDatumFlLelem::text() const {
    LayoutScope layouts;
    const FieldPlace p = place();
    TextOut out;
    put_address(out, address);
    put_length(out, p.element_size);
    put_index(out, index);
    put_value(out, p);
    return out.shared();
}
