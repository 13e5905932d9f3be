#include "browse/line_datum_fl_member.h"

#include "browse/columns.h"
#include "browse/panel_data_lelems.h"
#include "browse/panel_opening.h"
#include "defs/model.h"
#include "tui/key_codes.h"
#include "tui/screen.h"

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

int32_t LineDatumFlMember::handle_key(int key) {
    if (LineDatumFl::handle_key(key)) return 1;
    if (key != key_alt_letter('L')) return 0;
    const Field& f = *field;
    const bool numeric = is_number_type(f.type) || f.type == ft_expr;
    if (!numeric || !(f.flags & attr_ptr) || !f.parent || f.target_name != f.parent->name) {
        return 0;
    }
    show_status("building list ...");
    refresh_screen();
    open_panel(new PanelDataLelems(address - f.offset, &f, 1));
    return 1;
}
