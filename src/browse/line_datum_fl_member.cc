#include "browse/line_datum_fl_member.h"

#include "browse/columns.h"
#include "defs/model.h"

SharedStr LineDatumFlMember::text() const {
    TextOut out;
    put_address(out, address);
    put_offset(out, field->offset);
    put_length(out, field->count * field->element_size);
    out.put(field->name);
    out.put(" : ");
    put_value(out);
    return out.shared();
}
