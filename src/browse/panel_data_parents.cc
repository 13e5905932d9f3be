#include "browse/panel_data_parents.h"

#include "browse/columns.h"
#include "browse/line_datum_fl_member.h"

PanelDataParents::PanelDataParents(uint64_t address, Defn* def)
    : Cloneable<PanelDataParents, PanelData>(address), def(def) {
    for (ListOf<Defn>& bucket : def_tables().defs) {
        for (Defn* p : bucket) {
            for (Field* f : p->fields) {
                if (f->type != ft_def || f->def != def) continue;
                // A view of the containing instance, named after the field.
                Field* s = own(new Field(0 - f->offset, 1, ft_def, f->bits, p->size, p, 0,
                                         SharedStr(), SharedStr(), 0, 1, nullptr,
                                         f->name.pad(parent_name_width), 1, f->width, SharedStr()));
                add_line(new LineDatumFlMember(address - f->offset, s));
            }
        }
    }
}

SharedStr PanelDataParents::title_prefix() const {
    TextOut out;
    out.put("parents of ");
    put_panel_name(out, def->name.c_str());
    out.put(" at ");
    put_title_address(out, address);
    return out.shared();
}
