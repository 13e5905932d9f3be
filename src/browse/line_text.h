#pragma once
// A line of fixed text: text files, snapshots, the sessions panel.

#include "browse/cloneable.h"
#include "browse/line.h"

class LineText final : public Cloneable<LineText, Line> {
  public:
    SharedStr shown; // the text shown

    explicit LineText(SharedStr text, int32_t tagged = 0)
        : Cloneable<LineText, Line>(tagged), shown(text) {}
    SharedStr text() const override { return shown; }
};
