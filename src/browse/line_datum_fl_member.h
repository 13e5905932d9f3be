#pragma once
// A field of a def instance: its columns, its name and its value.

#include "browse/cloneable.h"
#include "browse/line_datum_fl.h"

class LineDatumFlMember final : public Cloneable<LineDatumFlMember, LineDatumFl> {
  public:
    LineDatumFlMember(uint64_t address, uint64_t base, Field* field, int32_t tagged = 0)
        : Cloneable<LineDatumFlMember, LineDatumFl>(address, base, field, tagged) {}
    SharedStr text() const override;
    FieldPlace place() const override;
    // The field line's keys, then Alt+L: the linked list through a field
    // that points to its own def.
    int32_t handle_key(int key) override;
};
