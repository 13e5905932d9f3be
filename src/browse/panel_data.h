#pragma once
// A PanelData is a view of the data at an address: its lines move together
// when the panel steps. The fields it makes for its lines (copies and
// synthetic fields) are shared by the panel and all its copies.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "base/list.h"
#include "browse/panel.h"
#include "defs/model.h"
#include "render/text_out.h"

// Names kept by data panels (array, def, link and map names) are cut to
// this many characters.
inline constexpr std::size_t panel_name_max = 50;

class PanelData : public Panel {
  public:
    uint64_t address = 0;
    // Shared by every copy; the fields die with the last panel holding them.
    std::shared_ptr<ListOf<Field>> owned_fields;

    // shift_address on every data line, then the panel's own address.
    void step(int64_t delta);
    // The base's keys first, then stepping, the data commands and sliding
    // (panel_data_keys.cc).
    int32_t handle_key(int key) override;

  protected:
    explicit PanelData(uint64_t address) : address(address) {}
    PanelData(const PanelData&) = default;
    PanelData(const PanelData& other, EmptyCopy e)
        : Panel(other, e), address(other.address), owned_fields(other.owned_fields) {}

    // Puts a field made for this panel's lines into owned_fields.
    Field* own(Field* field);
};

// A name without its leading and trailing spaces, cut to panel_name_max
// characters, into `out` (panel_name_max + 1 bytes).
void copy_panel_name(char* out, const SharedStr& name);
// "%1.50s" of a name: at most 50 characters of it.
void put_panel_name(TextOut& out, const char* name);
