#pragma once
// A linked list: instances of a def chained through one of its pointer
// fields, from a first instance until a null link, a link that cannot be
// read, an instance already listed, or max_lines.

#include "browse/cloneable.h"
#include "browse/panel_data.h"

class PanelDataLelems final : public Cloneable<PanelDataLelems, PanelData> {
  public:
    char def_name[panel_name_max + 1] = "";  // of the def whose instances form the list
    char link_name[panel_name_max + 1] = ""; // of the link field, trimmed

    PanelDataLelems(uint64_t address, const Field* link, uint16_t detail);
    PanelDataLelems(const PanelDataLelems&) = default;
    Panel* make_empty() const override { return new PanelDataLelems(*this, EmptyCopy{}); }
    SharedStr title_prefix() const override;

  private:
    PanelDataLelems(const PanelDataLelems& other, EmptyCopy e);
};
