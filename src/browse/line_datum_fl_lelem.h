#pragma once
// One element of a linked list; its field is the list panel's own def
// field.

#include "browse/cloneable.h"
#include "browse/line_datum_fl.h"

class LineDatumFlLelem final : public Cloneable<LineDatumFlLelem, LineDatumFl> {
  public:
    uint32_t index = 0; // position in the list

    LineDatumFlLelem(uint64_t address, uint32_t index, Field* field, int32_t tagged = 0)
        : Cloneable<LineDatumFlLelem, LineDatumFl>(address, address, field, tagged), index(index) {}
    SharedStr text() const override;
};
