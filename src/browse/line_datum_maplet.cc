/*
 * Tests a field's value against one maplet and edits the bits under its mask. Display and editing
 * fetch the value with the same base and order, and the store uses that order too. Suppression is
 * written to the maplet itself, so it outlasts this line.
 */
#include "browse/line_datum_maplet.h"

#include "browse/columns.h"
#include "defs/model.h"
#include "expr/field_value.h"
#include "expr/store_field.h"
#include "tui/key_codes.h"
#include "tui/screen.h"

SharedStr LineDatumMaplet::text() const {
    TextOut out;
    put_address(out, address);
    // "%-*s : " of the name in name_width columns.
    std::size_t n = maplet->name.length();
    out.put(maplet->name);
    // The subtraction is unsigned: without the test, a name longer than the column would wrap to a
    // huge fill count.
    if (n < name_width) out.fill(' ', uint32_t(name_width - n));
    out.put(" : ");
    const bool suppressed = maplet->suppressed != 0;
    if (suppressed) out.put("( ");
    uint64_t value = 0;
    if (field_value(*field, address, base, order, value)) {
        // With mask 0x0C and maplet value 0x08, a field value of 0x1B gives 0x08 and shows 1.
        out.put((value & maplet->mask) == maplet->value ? '1' : '0');
    } else {
        out.put("???");
    }
    if (suppressed) out.put(" )");
    return out.shared();
}

SharedStr LineDatumMaplet::key_hints() const {
    return field->type == ft_expr ? SharedStr() : SharedStr(", 0/1");
}

int32_t LineDatumMaplet::handle_key(int key) {
    switch (key) {
    case key_alt_letter('S'):
        maplet->suppressed = !maplet->suppressed;
        return 1;
    case key_alt_letter('N'):
        maplet->suppressed = 1;
        return 1;
    case '0':
    case '1':
        break;
    default:
        return LineDatum::handle_key(key);
    }
    uint64_t value = 0;
    if (field->type == ft_expr) {
        show_status("can't change expression");
    } else if (!field_value(*field, address, base, order, value)) {
        show_status("can't fetch value");
    } else {
        // Bits outside the mask survive: with mask 0x0C and maplet value 0x08, 0x17 becomes 0x13
        // for '0' and 0x1B for '1'.
        value &= ~maplet->mask;
        if (key == '1') value |= maplet->value;
        if (!store_field_value(*field, address, value, order)) show_status("can't store new value");
    }
    return 1;
}
