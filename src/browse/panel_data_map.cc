/*
 * Lists a map's maplets in their stored order, giving every line the same address, field, base and
 * byte order to test its maplet with.
 */
#include "browse/panel_data_map.h"

#include <cstring>

#include "browse/columns.h"
#include "browse/line_datum_maplet.h"

PanelDataMap::PanelDataMap(uint64_t address, uint64_t base, ByteOrder order, Field* field, Map* map)
    : Cloneable<PanelDataMap, PanelData>(address) {
    copy_panel_name(map_name, map->name);
    // The longest name must be known before the first line is made, as each line takes the width
    // when constructed: names of 3 and 7 characters both get 7.
    std::size_t width = 0;
    for (Maplet* m : map->maplets) {
        std::size_t n = m->name.length();
        if (n > width) width = n;
    }
    for (Maplet* m : map->maplets) {
        auto* line = new LineDatumMaplet(address, field, m, uint32_t(width));
        line->base = base;
        line->order = order;
        add_line(line);
    }
}

PanelDataMap::PanelDataMap(const PanelDataMap& other, EmptyCopy e)
    : Cloneable<PanelDataMap, PanelData>(other, e) {
    std::memcpy(map_name, other.map_name, sizeof map_name);
}

SharedStr PanelDataMap::title_prefix() const {
    TextOut out;
    out.put("maplets of ");
    out.put(map_name);
    out.put(" at ");
    put_title_address(out, address);
    return out.shared();
}
