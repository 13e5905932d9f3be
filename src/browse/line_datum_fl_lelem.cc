#include "browse/line_datum_fl_lelem.h"

#include "browse/columns.h"
#include "defs/model.h"

SharedStr LineDatumFlLelem::text() const {
    TextOut out;
    put_address(out, address);
    put_length(out, field->element_size);
    put_index(out, index);
    put_value(out);
    return out.shared();
}
