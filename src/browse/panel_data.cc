/*
 * Shifts a data panel's lines and address together, keeps alive the fields made for those lines,
 * and fits names into fixed-size buffers.
 */
#include "browse/panel_data.h"

#include <cstring>

#include "browse/line_datum.h"

void PanelData::step(int64_t delta) {
    for (Line* line : lines) {
        // Snapshots hold plain text lines, which stay as they are.
        if (auto* datum = dynamic_cast<LineDatum*>(line)) datum->shift_address(delta);
    }
    // Unsigned addition wraps, so a delta of -1 becomes 2^64 - 1 and takes 0x1000 to 0xfff.
    address += uint64_t(delta);
}

Field* PanelData::own(Field* field) {
    if (!owned_fields) owned_fields = std::make_shared<ListOf<Field>>();
    owned_fields->append(field);
    return field;
}

void copy_panel_name(char* out, const SharedStr& name) {
    const char* s = name.c_str();
    std::size_t n = std::strlen(s);
    while (n > 0 && *s == ' ') ++s, --n;
    while (n > 0 && s[n - 1] == ' ') --n;
    // Cut after trimming, so that leading spaces don't use up the limit.
    if (n > panel_name_max) n = panel_name_max;
    std::memcpy(out, s, n);
    out[n] = '\0';
}

void put_panel_name(TextOut& out, const char* name) {
    std::size_t n = std::strlen(name);
    out.put(name, n < panel_name_max ? n : panel_name_max);
}
