#pragma once
// A note inside a data panel ("... more"): it shows its text and does not
// move with the panel.

#include "browse/cloneable.h"
#include "browse/line_datum.h"

class LineDatumText final : public Cloneable<LineDatumText, LineDatum> {
  public:
    SharedStr shown; // the text shown

    explicit LineDatumText(SharedStr text, int32_t tagged = 0)
        : Cloneable<LineDatumText, LineDatum>(tagged), shown(text) {}
    SharedStr text() const override { return shown; }
    void shift_address(int64_t) override {}
};
