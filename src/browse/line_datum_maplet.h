#pragma once
// One entry of a map, tested against a field's value: 1 when the value
// under the maplet's mask is the maplet's value.

#include "browse/cloneable.h"
#include "browse/line_datum.h"
#include "expr/instance_layout.h"

struct Field;
struct Maplet;

class LineDatumMaplet final : public Cloneable<LineDatumMaplet, LineDatum> {
  public:
    uint64_t address = 0;     // of the field whose value is tested
    Field* field = nullptr;   // not owned
    Maplet* maplet = nullptr; // not owned
    uint32_t name_width = 0;  // for the maplet names of its panel
    uint64_t base = 0;        // of the field's instance
    ByteOrder order = ByteOrder::as_field;

    LineDatumMaplet(uint64_t address, Field* field, Maplet* maplet, uint32_t name_width,
                    int32_t tagged = 0)
        : Cloneable<LineDatumMaplet, LineDatum>(tagged), address(address), field(field),
          maplet(maplet), name_width(name_width) {}
    SharedStr text() const override;
    // ", 0/1", except for an expr field, which cannot be changed.
    SharedStr key_hints() const override;
    // Suppression of the maplet, and 0 or 1 to clear or set its bits in the
    // field's value.
    int32_t handle_key(int key) override;
    void shift_address(int64_t delta) override {
        address += uint64_t(delta);
        base += uint64_t(delta);
    }
};
