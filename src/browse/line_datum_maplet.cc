#include "browse/line_datum_maplet.h"

#include "browse/columns.h"
#include "defs/model.h"
#include "expr/field_value.h"

SharedStr LineDatumMaplet::text() const {
    TextOut out;
    put_address(out, address);
    // "%-*s : " of the name in name_width columns.
    std::size_t n = maplet->name.length();
    out.put(maplet->name);
    if (n < name_width) out.fill(' ', uint32_t(name_width - n));
    out.put(" : ");
    const bool suppressed = maplet->suppressed != 0;
    if (suppressed) out.put("( ");
    uint64_t value = 0;
    if (field_value(*field, address, value)) {
        out.put((value & maplet->mask) == maplet->value ? '1' : '0');
    } else {
        out.put("???");
    }
    if (suppressed) out.put(" )");
    return out.shared();
}
