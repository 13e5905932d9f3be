#include "browse/line_datum_line.h"

#include "browse/columns.h"
#include "mem/address_space.h"
#include "render/ebcdic.h"

SharedStr LineDatumLine::text() const {
    TextOut out;
    uint64_t start = base + offset;
    put_address(out, start);
    put_offset(out, offset);
    put_length(out, length);
    put_index(out, index);
    out.put('"');
    for (uint64_t i = 0; i < length && !out.full(); ++i) {
        uint8_t byte = 0;
        if (!address_space().fetch_byte(start + i, byte)) {
            out.put("???");
            return out.shared();
        }
        out.put(shown_char(byte, false));
    }
    out.put('"');
    return out.shared();
}
