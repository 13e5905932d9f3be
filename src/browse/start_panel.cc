#include "browse/start_panel.h"

#include "browse/panel_data_elems.h"
#include "browse/panel_data_lelems.h"
#include "browse/panel_data_members.h"
#include "defs/model.h"

PanelData* make_start_panel(Defn* def, uint64_t address, Field* field, int start_detail) {
    if (!field) return new PanelDataMembers(address, def);
    // Summed wide, so that a huge start detail saturates instead of wrapping.
    int64_t detail = int64_t(field->detail) + (start_detail > 0 ? start_detail : 0);
    field->detail = uint16_t(detail > start_detail_max ? start_detail_max : detail);
    if ((field->flags & attr_ptr) && field->count == 1 && field->target_name == def->name) {
        return new PanelDataLelems(address, field, field->detail);
    }
    return new PanelDataElems(address + field->offset, field);
}
