#pragma once
// One row of raw bytes in a lines panel, shown as text between quotes.

#include "browse/cloneable.h"
#include "browse/line_datum.h"

class LineDatumLine final : public Cloneable<LineDatumLine, LineDatum> {
  public:
    uint32_t index = 0;  // line number within its panel
    uint64_t base = 0;   // the panel's start address
    uint64_t offset = 0; // of this line's bytes from base
    uint64_t length = 0; // bytes on this line

    LineDatumLine(uint32_t index, uint64_t base, uint64_t offset, uint64_t length,
                  int32_t tagged = 0)
        : Cloneable<LineDatumLine, LineDatum>(tagged), index(index), base(base), offset(offset),
          length(length) {}
    SharedStr text() const override;
    SharedStr key_hints() const override { return ", ="; }
    // The byte-range commands over this row's bytes.
    int32_t handle_key(int key) override;
    void shift_address(int64_t delta) override { base += uint64_t(delta); }
};
