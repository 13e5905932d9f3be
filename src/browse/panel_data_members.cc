#include "browse/panel_data_members.h"

#include "browse/columns.h"
#include "browse/line_datum_fl_member.h"

PanelDataMembers::PanelDataMembers(uint64_t address, Defn* def)
    : Cloneable<PanelDataMembers, PanelData>(address), def(def) {
    for (Field* f : def->fields) {
        add_line(new LineDatumFlMember(address + f->offset, f, (f->flags & attr_tag) ? 1 : 0));
    }
}

SharedStr PanelDataMembers::title_prefix() const {
    TextOut out;
    out.put("members of ");
    put_panel_name(out, def->name.c_str());
    out.put(" at ");
    put_title_address(out, address);
    return out.shared();
}
