#pragma once
// The maplets of a map, each tested against a field's value.

#include "browse/cloneable.h"
#include "browse/panel_data.h"
#include "expr/instance_layout.h"

class PanelDataMap final : public Cloneable<PanelDataMap, PanelData> {
  public:
    char map_name[panel_name_max + 1] = ""; // trimmed

    // The maplets of `field`'s value at `address` in the instance at `base`.
    PanelDataMap(uint64_t address, uint64_t base, ByteOrder order, Field* field, Map* map);
    PanelDataMap(const PanelDataMap&) = default;
    Panel* make_empty() const override { return new PanelDataMap(*this, EmptyCopy{}); }
    SharedStr title_prefix() const override;

  private:
    PanelDataMap(const PanelDataMap& other, EmptyCopy e);
};
