#include "browse/line_datum_code.h"

#include "browse/columns.h"
#include "sym/dis_ext.h"

SharedStr LineDatumCode::text() const {
    TextOut out;
    put_address(out, address);
    put_offset(out, offset);
    put_length(out, uint64_t(length));
    char buf[zvdis_text_max + 1];
    uint64_t n = 0;
    DisExt* ext = dis_ext();
    if (ext && ext->disassemble(address, n, buf)) {
        out.put(buf);
    } else {
        out.put("???");
    }
    return out.shared();
}
