#pragma once
// The elements of an array field (one element for a scalar), all sharing
// one copy of the field with a count of 1.

#include "browse/cloneable.h"
#include "browse/panel_data.h"

class PanelDataElems final : public Cloneable<PanelDataElems, PanelData> {
  public:
    char name[panel_name_max + 1] = ""; // the array field's name, trimmed

    PanelDataElems(uint64_t address, const Field* field)
        : PanelDataElems(address, field, field->detail) {}
    // The elements at `detail` instead of the field's own detail level.
    PanelDataElems(uint64_t address, const Field* field, uint16_t detail);
    PanelDataElems(const PanelDataElems&) = default;
    Panel* make_empty() const override { return new PanelDataElems(*this, EmptyCopy{}); }
    SharedStr title_prefix() const override;

  private:
    PanelDataElems(const PanelDataElems& other, EmptyCopy e);
};
