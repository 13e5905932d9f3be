#pragma once
// One element of an array; its field is the elements panel's copy of the
// array's field with a count of 1.

#include "browse/cloneable.h"
#include "browse/line_datum_fl.h"

class LineDatumFlElem final : public Cloneable<LineDatumFlElem, LineDatumFl> {
  public:
    uint32_t index = 0; // element number

    uint64_t offset = 0; // from element 0
    LineDatumFlElem(uint64_t address, uint64_t base, uint32_t index, Field* field,
                    int32_t tagged = 0);
    SharedStr text() const override;
};
