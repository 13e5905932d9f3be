#include "browse/panel_data_members.h"

#include "base/hooks.h"
#include "browse/columns.h"
#include "browse/line_datum_fl_member.h"
#include "browse/panel_data_commands.h"
#include "browse/panel_data_parents.h"
#include "tui/key_codes.h"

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

int32_t PanelDataMembers::handle_key(int key) {
    const PanelContext context{address, def, address};
    switch (key) {
    case '$':
        (void)run_set_variable(context);
        return 1;
    case '?':
        (void)run_evaluate(context);
        return 1;
    case key_alt_letter('P'): {
        auto* parents = new PanelDataParents(address, def);
        if (hooks().push_panel) {
            hooks().push_panel(parents);
        } else {
            delete parents;
        }
        return 1;
    }
    default:
        return PanelData::handle_key(key);
    }
}
