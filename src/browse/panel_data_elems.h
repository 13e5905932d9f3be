#pragma once
// The elements of an array field (one element for a scalar), all sharing
// one copy of the field with a count of 1.

#include "browse/cloneable.h"
#include "browse/panel_data.h"
#include "expr/instance_layout.h"

class PanelDataElems final : public Cloneable<PanelDataElems, PanelData> {
  public:
    char name[panel_name_max + 1] = ""; // the array field's name, trimmed

    // The elements as the instance at `base` placed them, at `detail`
    // instead of the field's own detail level.
    PanelDataElems(const Field* field, const FieldPlace& place, uint64_t base, uint16_t detail);
    PanelDataElems(const Field* field, const FieldPlace& place, uint64_t base)
        : PanelDataElems(field, place, base, field->detail) {}
    PanelDataElems(const PanelDataElems&) = default;
    Panel* make_empty() const override { return new PanelDataElems(*this, EmptyCopy{}); }
    SharedStr title_prefix() const override;

  private:
    PanelDataElems(const PanelDataElems& other, EmptyCopy e);
};
