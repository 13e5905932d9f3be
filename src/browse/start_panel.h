#pragma once
// The panel a session starts with, in the browser and in the print-out.

#include <cstdint>

class PanelData;
struct Defn;
struct Field;

// Detail levels of a starting field are cut to this.
inline constexpr uint32_t start_detail_max = 64;

// No field: the members of the def's instance at `address`. A field that is
// a single pointer to its own def: the list through it from that instance.
// Any other field: its elements. The panel shows the field at its detail
// raised by `start_detail` (at most start_detail_max); the field itself is
// left as it is. The caller owns the result.
PanelData* make_start_panel(Defn* def, uint64_t address, const Field* field, int start_detail);
