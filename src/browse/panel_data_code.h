#pragma once
// Disassembled code from a start address, showing members of nocode defs
// where they cover an address, until max_lines, a new symbol (when asked
// for), or a place where nothing can be decoded.

#include "browse/cloneable.h"
#include "browse/panel_data.h"

class PanelDataCode final : public Cloneable<PanelDataCode, PanelData> {
  public:
    // With `empty`, the panel gets no lines.
    explicit PanelDataCode(uint64_t address, bool empty = false);
    PanelDataCode(const PanelDataCode&) = default;
    Panel* make_empty() const override;
    SharedStr title_prefix() const override;
};

// The first field of a nocode def, in declaration order, whose bytes cover
// `address` (the offsets of such fields are absolute addresses).
Field* nocode_field_at(uint64_t address);
