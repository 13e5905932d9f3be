#include "browse/start_panel.h"

#include "browse/panel_data_elems.h"
#include "browse/panel_data_lelems.h"
#include "browse/panel_data_members.h"
#include "defs/model.h"
#include "expr/instance_layout.h"

namespace {

uint16_t start_detail_of(const Field& field, int start_detail) {
    // Summed wide, so that a huge start detail saturates instead of wrapping.
    const int64_t detail = int64_t(field.detail) + (start_detail > 0 ? start_detail : 0);
    return uint16_t(detail > start_detail_max ? start_detail_max : detail);
}

} // namespace

PanelData* make_start_panel(Defn* def, uint64_t address, const Field* field, int start_detail) {
    if (!field) return new PanelDataMembers(address, def);
    // The raised detail goes to the panel alone: every session may start on
    // the same field, and the field's own detail must stay as declared.
    const uint16_t detail = start_detail_of(*field, start_detail);
    // A count from the data makes an array, even of one.
    const bool single = !shows_as_array(*field, fixed_place(*field, 0));
    if ((field->flags & attr_ptr) && single && field->target_name == def->name) {
        return new PanelDataLelems(address, field, detail);
    }
    FieldPlace place;
    bool later;
    if (!field->parent) {
        place = fixed_place(*field, address);
    } else if (!field_place(*field->parent, address, *field, place, later)) {
        place.failed = true;
    }
    return new PanelDataElems(field, place, address, detail);
}
