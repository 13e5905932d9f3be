/*
 * Lays a def over one address, with a line for each field, and handles the keys that need that
 * def. The panel's own key table is searched first, and other keys go on to the data panel's
 * handler; this order lets $ and ? evaluate with the def and base instead of the dot value alone.
 */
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
        // A field at offset 0x18 of an instance at 0x1000 gets the address 0x1018.
        add_line(
            new LineDatumFlMember(address + f->offset, address, f, (f->flags & attr_tag) ? 1 : 0));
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

namespace {

// The members panel's own keys, taken before those of every data panel;
// none has a message of its own.
struct MembersKey {
    int key;
    void (*act)(PanelDataMembers& panel);
};

PanelContext instance_context(const PanelDataMembers& p) {
    return {p.address, p.def, p.address};
}

void open_parents(PanelDataMembers& p) {
    auto* parents = new PanelDataParents(p.address, p.def);
    // The hook takes over the new panel; without a hook nothing would own it, so it is deleted.
    if (hooks().push_panel) {
        hooks().push_panel(parents);
    } else {
        delete parents;
    }
}

constexpr MembersKey members_keys[] = {
    {'$', [](PanelDataMembers& p) { (void)run_set_variable(instance_context(p)); }},
    {'?', [](PanelDataMembers& p) { (void)run_evaluate(instance_context(p)); }},
    {key_alt_letter('P'), open_parents},
};

} // namespace

int32_t PanelDataMembers::handle_key(int key) {
    for (const MembersKey& k : members_keys) {
        if (k.key != key) continue;
        k.act(*this);
        return 1;
    }
    return PanelData::handle_key(key);
}
