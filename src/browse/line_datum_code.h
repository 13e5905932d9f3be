#pragma once
// One disassembled instruction of a code panel.

#include "browse/cloneable.h"
#include "browse/line_datum.h"

class LineDatumCode final : public Cloneable<LineDatumCode, LineDatum> {
  public:
    uint64_t address = 0; // of the instruction
    uint64_t offset = 0;  // from the start address of its code panel
    int64_t length = 0;   // of the instruction in bytes

    LineDatumCode(uint64_t address, uint64_t offset, int64_t length, int32_t tagged = 0)
        : Cloneable<LineDatumCode, LineDatum>(tagged), address(address), offset(offset),
          length(length) {}
    // The columns, then the extension's text of the instruction or "???".
    SharedStr text() const override;
    // ", c" and ", *" when the extension reports a code or data reference.
    SharedStr key_hints() const override;
    // c: code at the code reference; *: a def at the data reference.
    int32_t handle_key(int key) override;
    void shift_address(int64_t delta) override { address += uint64_t(delta); }
};
