#pragma once
// The members of a def instance: one line per field, in declaration order.

#include "browse/cloneable.h"
#include "browse/panel_data.h"

class PanelDataMembers final : public Cloneable<PanelDataMembers, PanelData> {
  public:
    Defn* def = nullptr; // not owned

    PanelDataMembers(uint64_t address, Defn* def);
    PanelDataMembers(const PanelDataMembers&) = default;
    Panel* make_empty() const override { return new PanelDataMembers(*this, EmptyCopy{}); }
    SharedStr title_prefix() const override;
    // $ and ? with the def's field names at hand, and Alt+P, before the
    // keys of every data panel.
    int32_t handle_key(int key) override;

  private:
    PanelDataMembers(const PanelDataMembers& other, EmptyCopy e)
        : Cloneable<PanelDataMembers, PanelData>(other, e), def(other.def) {}
};
