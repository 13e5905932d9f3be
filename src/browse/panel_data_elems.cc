#include "browse/panel_data_elems.h"

#include <cstring>

#include "base/settings.h"
#include "browse/columns.h"
#include "browse/line_datum_fl_elem.h"
#include "browse/line_datum_text.h"

PanelDataElems::PanelDataElems(const Field* field, const FieldPlace& place, uint64_t base,
                               uint16_t detail)
    : Cloneable<PanelDataElems, PanelData>(place.address) {
    copy_panel_name(name, field->name);
    Field* copy = own(new Field(*field));
    copy->count = 1;
    copy->layout = nullptr; // each element stays where the instance put it
    copy->detail = detail;
    // The copy belongs to no def, except that an expr text still needs the
    // def of its instance to name the other fields by.
    if (copy->type != ft_expr) copy->parent = nullptr;
    copy->flags &= ~(attr_tag | attr_valid);
    const int32_t tagged = (field->flags & attr_tag) ? 1 : 0;
    const uint32_t max_lines = settings().max_lines;
    if (place.failed) {
        add_line(new LineDatumText("??? the elements can't be laid out"));
        return;
    }
    if (place.count == 0 && !place.more) {
        // A fixed count of 0 has always shown nothing; a count from the data says so.
        if (field->layout) add_line(new LineDatumText(place.note ? place.note : "no elements"));
        return;
    }
    for (uint64_t i = 0; i < place.count || place.more; ++i) {
        uint64_t a;
        if (i == max_lines || (place.more && i == place.starts.size())) {
            add_line(new LineDatumText("... more"));
            return;
        }
        if (!place.element_address(i, a)) break;
        auto* line = new LineDatumFlElem(a, base, uint32_t(i), copy, tagged);
        line->offset = a - place.address;
        line->length = place.element_length(i);
        line->order = place.order;
        add_line(line);
    }
    if (place.note) add_line(new LineDatumText(place.note));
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
