#pragma once
// One memory section in the memory-sections panel: its name, whether it
// has unsaved changes, and the keys that save it or change its options.

#include "browse/cloneable.h"
#include "browse/line.h"

class MemSection;

class LineMemSection final : public Cloneable<LineMemSection, Line> {
  public:
    MemSection* section = nullptr; // not owned

    explicit LineMemSection(MemSection* section, int32_t tagged = 0)
        : Cloneable<LineMemSection, Line>(tagged), section(section) {}
    SharedStr text() const override;
    SharedStr key_hints() const override { return ", W, o"; }
    int32_t handle_key(int key) override;
};
