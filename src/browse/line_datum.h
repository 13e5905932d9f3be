#pragma once
// A line that shows data at an address, which its data panel moves when it
// steps.

#include <cstdint>

#include "browse/line.h"

class LineDatum : public Line {
  public:
    using Line::Line;
    LineDatum* clone() const override = 0;
    // Adds the signed delta to the line's address (modulo 2^64).
    virtual void shift_address(int64_t delta) = 0;
};
