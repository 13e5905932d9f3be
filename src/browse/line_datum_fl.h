#pragma once
// A line showing one field at an address: the base of member, element and
// list-element lines. The field's display attributes belong to the Field,
// so every line showing it changes with it.

#include "browse/line_datum.h"
#include "expr/instance_layout.h"
#include "render/text_out.h"

struct Field;

class LineDatumFl : public LineDatum {
  public:
    uint64_t address = 0;   // of the field's first element
    Field* field = nullptr; // not owned
    uint64_t base = 0;      // of the instance whose other fields its texts name
    uint64_t length = 0;    // bytes of one element
    ByteOrder order = ByteOrder::as_field;

    LineDatumFl(uint64_t address, uint64_t base, Field* field, int32_t tagged = 0);
    // Where the field is now; a member of an instance whose layout follows
    // the data is laid out again at each call, so the line follows edits.
    virtual FieldPlace place() const;
    // The suppression and validity marks around the value, or the
    // declaration at detail 0.
    SharedStr text() const override;
    // Which of the keys below apply to this field, in a fixed order.
    SharedStr key_hints() const override;
    // Display attributes, value edits, the byte-range commands, and the
    // panels reached from the field.
    int32_t handle_key(int key) override;
    void shift_address(int64_t delta) override {
        address += uint64_t(delta);
        base += uint64_t(delta);
    }

  protected:
    // What text() shows, appended after the subclass's columns.
    void put_value(TextOut& out) const;
    void put_value(TextOut& out, const FieldPlace& p) const;
};
