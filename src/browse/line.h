#pragma once
// A Line is one row of a panel: it computes its text afresh at every call
// and understands a few keys. Only the panel paints; no line sees the
// terminal.

#include <cstdint>

#include "base/list.h"
#include "base/shared_str.h"

class Line : public ListElement {
  public:
    int32_t tagged = 0; // 0 or 1

    explicit Line(int32_t tagged = 0) : tagged(tagged) {}
    ~Line() override = default;
    Line* clone() const override { return new Line(*this); }

    // The text shown, without colours.
    virtual SharedStr text() const;
    // The keys this line handles, every item beginning with ", ".
    virtual SharedStr key_hints() const;
    // 1 when the key was consumed, 0 when not.
    virtual int32_t handle_key(int key);
};
