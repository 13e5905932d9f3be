#pragma once
// The rows of a text-like byte range, each ended by a line feed, a carriage
// return (with its line feed), a zero byte or 470 bytes.

#include "browse/cloneable.h"
#include "browse/panel_data.h"

// The longest row of a lines panel.
inline constexpr uint64_t text_line_max = 470;

class PanelDataLines final : public Cloneable<PanelDataLines, PanelData> {
  public:
    uint64_t length = 0; // bytes shown

    PanelDataLines(uint64_t address, uint64_t length);
    PanelDataLines(const PanelDataLines&) = default;
    Panel* make_empty() const override { return new PanelDataLines(*this, EmptyCopy{}); }
    SharedStr title_prefix() const override;

  private:
    PanelDataLines(const PanelDataLines& other, EmptyCopy e)
        : Cloneable<PanelDataLines, PanelData>(other, e), length(other.length) {}
};

// The bytes of the row that starts at `address`: 0 when its first byte
// cannot be read.
uint64_t measure_text_line(uint64_t address);
