/*
 * Writes an array element as its optional columns followed by the field's value.
 */
#include "browse/line_datum_fl_elem.h"

#include "browse/columns.h"
#include "defs/model.h"

// The offset follows from the index: element 3 of an array of 8-byte elements lies at 24.
LineDatumFlElem::LineDatumFlElem(uint64_t address, uint64_t base, uint32_t index, Field* field,
                                 int32_t tagged)
    : Cloneable<LineDatumFlElem, LineDatumFl>(address, base, field, tagged), index(index),
      offset(index * field->element_size) {}

SharedStr LineDatumFlElem::text() const {
    TextOut out;
    put_address(out, address);
    put_offset(out, offset);
    put_length(out, length);
    put_index(out, index);
    put_value(out);
    return out.shared();
}
