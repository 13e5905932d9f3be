#pragma once
// The defs that contain a def: one line per def-typed field of any def
// whose nested def is the one shown, at the containing instance.

#include "browse/cloneable.h"
#include "browse/panel_data.h"

// Containing field names are cut or padded to this width.
inline constexpr std::size_t parent_name_width = 20;

class PanelDataParents final : public Cloneable<PanelDataParents, PanelData> {
  public:
    Defn* def = nullptr; // not owned

    PanelDataParents(uint64_t address, Defn* def);
    PanelDataParents(const PanelDataParents&) = default;
    Panel* make_empty() const override { return new PanelDataParents(*this, EmptyCopy{}); }
    SharedStr title_prefix() const override;

  private:
    PanelDataParents(const PanelDataParents& other, EmptyCopy e)
        : Cloneable<PanelDataParents, PanelData>(other, e), def(other.def) {}
};
