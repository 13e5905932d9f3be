#include "browse/panel_data_elems.h"

#include <cstring>

#include "base/settings.h"
#include "browse/columns.h"
#include "browse/line_datum_fl_elem.h"
#include "browse/line_datum_text.h"

PanelDataElems::PanelDataElems(uint64_t address, const Field* field, uint16_t detail)
    : Cloneable<PanelDataElems, PanelData>(address) {
    copy_panel_name(name, field->name);
    Field* copy = own(new Field(*field));
    copy->count = 1;
    copy->detail = detail;
    // The copy belongs to no def, except that an expr text still needs the
    // def of its instance to name the other fields by.
    if (copy->type != ft_expr) copy->parent = nullptr;
    copy->flags &= ~(attr_tag | attr_valid);
    const int32_t tagged = (field->flags & attr_tag) ? 1 : 0;
    const uint32_t max_lines = settings().max_lines;
    for (uint64_t i = 0; i < field->count; ++i) {
        if (i == max_lines) {
            add_line(new LineDatumText("... more"));
            break;
        }
        add_line(new LineDatumFlElem(address + i * copy->element_size, uint32_t(i), copy, tagged));
    }
}

PanelDataElems::PanelDataElems(const PanelDataElems& other, EmptyCopy e)
    : Cloneable<PanelDataElems, PanelData>(other, e) {
    std::memcpy(name, other.name, sizeof name);
}

SharedStr PanelDataElems::title_prefix() const {
    TextOut out;
    out.put("elements of ");
    out.put(name);
    out.put(" at ");
    put_title_address(out, address);
    return out.shared();
}
