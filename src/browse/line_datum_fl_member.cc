/*
 * Shows one field of an instance and opens a linked list through it. When the parent def follows
 * its data, the field's address and extent come from laying out the instance at base; otherwise
 * the fixed place of the base class serves.
 */
#include "browse/line_datum_fl_member.h"

#include "browse/columns.h"
#include "browse/panel_data_lelems.h"
#include "browse/panel_opening.h"
#include "defs/model.h"
#include "tui/key_codes.h"
#include "tui/screen.h"

FieldPlace LineDatumFlMember::place() const {
    const Defn* parent = field->parent;
    if (!parent || !parent->follows_data) return LineDatumFl::place();
    auto layout = instance_layout(*parent, base);
    // Starts as failed, so a field that the layout does not hold is reported as such.
    FieldPlace p;
    p.failed = true;
    if (const FieldPlace* laid = layout->place(*field)) p = *laid;
    // The walk stopped before it set this field's place: only the fixed
    // one is known.
    if (p.failed && p.address == 0) p.address = address;
    return p;
}

SharedStr LineDatumFlMember::text() const {
    LayoutScope layouts;
    const FieldPlace p = place();
    const bool follows = field->parent && field->parent->follows_data;
    TextOut out;
    put_address(out, follows ? p.address : address);
    // With base 0x1000 and a laid-out address of 0x1018, the offset shown is 0x18.
    put_offset(out, follows ? p.address - base : field->offset);
    put_length(out, p.extent);
    out.put(field->name);
    out.put(" : ");
    put_value(out, p);
    return out.shared();
}

int32_t LineDatumFlMember::handle_key(int key) {
    if (LineDatumFl::handle_key(key)) return 1;
    if (key != key_alt_letter('L')) return 0;
    const Field& f = *field;
    const bool numeric = is_number_type(f.type) || f.type == ft_expr;
    if (!numeric || !(f.flags & attr_ptr) || !f.parent || f.target_name != f.parent->name) {
        return 0;
    }
    // Painted first, because the panel's constructor runs before open_panel gets control.
    show_status("building list ...");
    refresh_screen();
    open_panel(new PanelDataLelems(base, &f, 1));
    return 1;
}
