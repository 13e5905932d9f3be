#include "browse/panel_data_parents.h"

#include "browse/columns.h"
#include "browse/line_datum_fl_member.h"
#include "browse/line_datum_text.h"

#include <string>

namespace {

bool size_varies(const Defn& d);

// Whether the bytes the field takes differ between instances; a field
// placed by an address takes none, and buf N D always takes N.
bool extent_varies(const Field& f) {
    if (const FieldLayout* l = f.layout.get()) {
        if (!l->addr_text.empty()) return false;
        if (!l->count_text.empty() || !l->if_text.empty() || !l->while_text.empty() ||
            !l->length_text.empty())
            return true;
        if (l->records) return false;
    }
    return f.type == ft_def && f.def && size_varies(*f.def);
}

// A def whose layout follows the data only in byte order, or in fields
// placed apart, still has one size (defs nest only defs declared before).
bool size_varies(const Defn& d) {
    if (!d.follows_data) return false;
    for (const LayoutStep& s : d.steps) {
        if (s.kind == LayoutStep::place && extent_varies(*s.field)) return true;
    }
    return false;
}

// Whether the field's place in its def's instances depends on their data:
// a step before it lays out from the data, or it does itself.
bool offset_varies(const Defn& p, const Field& f) {
    if (!p.follows_data) return false;
    for (const LayoutStep& s : p.steps) {
        if (s.kind != LayoutStep::place) continue;
        if (s.field == &f) return f.layout && !f.layout->addr_text.empty();
        if (extent_varies(*s.field)) return true;
    }
    return false;
}
} // namespace

PanelDataParents::PanelDataParents(uint64_t address, Defn* def)
    : Cloneable<PanelDataParents, PanelData>(address), def(def) {
    uint32_t varying = 0;
    for (ListOf<Defn>& bucket : def_tables().defs) {
        for (Defn* p : bucket) {
            for (Field* f : p->fields) {
                if (f->type != ft_def || f->def != def) continue;
                if (offset_varies(*p, *f)) {
                    ++varying;
                    continue;
                }
                // A view of the containing instance, named after the field.
                Field* s = own(new Field(0 - f->offset, 1, ft_def, f->bits, p->size, p, 0,
                                         SharedStr(), SharedStr(), 0, 1, nullptr,
                                         f->name.pad(parent_name_width), 1, f->width, SharedStr()));
                add_line(new LineDatumFlMember(address - f->offset, address - f->offset, s));
            }
        }
    }
    if (varying != 0) {
        const std::string note = "... " + std::to_string(varying) +
                                 (varying == 1 ? " containing field" : " containing fields") +
                                 " whose offset follows the data left out";
        add_line(new LineDatumText(note.c_str()));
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
