/*
 * Cuts a byte range into text rows, measuring each from where the one before ended, so that rows
 * follow without gaps. It stops at the requested length, at an unreadable byte or at the line
 * limit.
 */
#include "browse/panel_data_lines.h"

#include <algorithm>

#include "base/number_text.h"
#include "base/settings.h"
#include "browse/columns.h"
#include "browse/line_datum_line.h"
#include "browse/line_datum_text.h"
#include "mem/address_space.h"

uint64_t measure_text_line(uint64_t address) {
    AddressSpace& space = address_space();
    uint64_t n = 0;
    while (n < text_line_max) {
        uint8_t byte = 0;
        if (!space.fetch_byte(address + n, byte)) break;
        ++n;
        if (byte == '\n' || byte == 0) break;
        if (byte == '\r') {
            uint8_t next = 0;
            // The pair counts as one ending, so "ab\r\n" measures 4. A carriage return that is
            // byte 470 fills the row, and its line feed starts the next.
            if (n < text_line_max && space.fetch_byte(address + n, next) && next == '\n') ++n;
            break;
        }
    }
    return n;
}

PanelDataLines::PanelDataLines(uint64_t address, uint64_t length)
    : Cloneable<PanelDataLines, PanelData>(address), length(length) {
    const uint32_t max_lines = settings().max_lines;
    uint64_t offset = 0;
    for (uint32_t i = 0; offset < length; ++i) {
        uint64_t measured = measure_text_line(address + offset);
        if (measured == 0) break;
        if (i == max_lines) {
            add_line(new LineDatumText("... more"));
            break;
        }
        // The last row is clipped to the range: with length 10, offset 8 and 5 bytes measured, n
        // is 2.
        uint64_t n = std::min(length - offset, measured);
        add_line(new LineDatumLine(i, address, offset, n));
        offset += n;
    }
}

SharedStr PanelDataLines::title_prefix() const {
    TextOut out;
    out.put("text length ");
    char buf[24];
    out.put(buf, std::size_t(format_hex(buf, length, settings().address_bits) - buf));
    out.put(" at ");
    put_title_address(out, address);
    return out.shared();
}
