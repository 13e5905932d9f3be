// Field values and def instances: elements, arrays in brackets, instances in
// braces, pointers followed to the given depth, buffers, and the width rule.
// Writers stop as soon as the text is full, so the cost of a value is
// bounded by the line it is written into, whatever the definitions point to.

#include "base/settings.h"
#include "defs/model.h"
#include "expr/field_value.h"
#include "mem/address_space.h"
#include "render/ebcdic.h"
#include "render/value_format.h"

#include <algorithm>

namespace {

// Bytes from an address onwards, a contiguous run at a time where the
// address space has one, else byte by byte.
class ByteReader {
  public:
    explicit ByteReader(uint64_t address) : address_(address) {}

    [[nodiscard]] bool next(uint8_t& byte, uint64_t wanted) {
        if (pos_ == span_.size) {
            span_ = address_space().span_at(address_, std::size_t(std::min<uint64_t>(wanted, 512)));
            pos_ = 0;
            if (span_.size == 0) {
                if (!address_space().fetch_byte(address_, byte)) return false;
                ++address_;
                return true;
            }
        }
        byte = span_.data[pos_++];
        ++address_;
        return true;
    }

  private:
    uint64_t address_;
    ByteSpan span_;
    std::size_t pos_ = 0;
};

// Where an element is and how it is read: its address, its length (a
// buffer's), its instance and byte order.
struct Element {
    uint64_t address;
    uint64_t length;
    uint64_t base;
    ByteOrder order;
};

void put_text_buffer(const Field& f, TextOut& out, const Element& e) {
    const uint64_t address = e.address;
    bool ebcdic = f.flags & attr_ebc;
    bool zterm = f.flags & attr_zterm;
    uint64_t n = std::min(e.length, text_buffer_shown_max);
    ByteReader reader(address);
    out.put('"');
    for (uint64_t i = 0; i < n; ++i) {
        if (out.full()) return;
        uint8_t byte;
        if (!reader.next(byte, n - i)) {
            out.put("???");
            return;
        }
        if (zterm && byte == 0) {
            out.put("\" z");
            return;
        }
        out.put(shown_char(byte, ebcdic));
    }
    out.put('"');
}

void put_hex_buffer(const Field& f, TextOut& out, const Element& e) {
    static constexpr char digits[] = "0123456789abcdef";
    const uint64_t address = e.address;
    bool zterm = f.flags & attr_zterm;
    uint64_t n = std::min(e.length, hex_buffer_shown_max);
    ByteReader reader(address);
    out.put('@');
    for (uint64_t i = 0; i < n; ++i) {
        if (out.full()) return;
        uint8_t byte;
        if (!reader.next(byte, n - i)) {
            out.put("???");
            return;
        }
        if (zterm && byte == 0) {
            out.put(" z");
            return;
        }
        out.put(digits[byte >> 4]);
        out.put(digits[byte & 0xf]);
    }
}

void put_pointer_target(const Field& f, TextOut& out, uint64_t address, uint64_t value,
                        uint32_t depth) {
    out.put("->");
    if (depth == 0) {
        out.put(f.target_name);
        return;
    }
    const Defn* target = find_def(f.target_name.c_str());
    if (!target) {
        out.put(f.target_name);
        out.put('?');
        return;
    }
    if (value == 0 && !(f.flags & attr_null)) {
        out.put(target->name);
        return;
    }
    write_instance(*target, out, pointer_target(f, value, target, address), depth);
}

void put_number_element(const Field& f, TextOut& out, const Element& e, uint32_t depth) {
    const uint64_t address = e.address;
    uint64_t value = 0;
    if (!field_value(f, address, e.base, e.order, value)) {
        out.put("???");
        return;
    }
    bool pointer = f.flags & attr_ptr;
    if (!pointer || settings().show_pointer_values) write_number(out, f, value);
    if (pointer) put_pointer_target(f, out, address, value, depth);
}

void put_element_text(const Field& f, TextOut& out, const Element& e, uint32_t depth) {
    switch (f.type) {
    case ft_def:
        if (f.def)
            write_instance(*f.def, out, e.address, depth);
        else
            out.put("???");
        return;
    case ft_buf:
        if (f.flags & (attr_asc | attr_ebc))
            put_text_buffer(f, out, e);
        else
            put_hex_buffer(f, out, e);
        return;
    default:
        put_number_element(f, out, e, depth);
        return;
    }
}

// One element; with a width, exactly that many characters: padded with
// spaces, or cut with '>' as its last character. Writing stops one
// character past the width, which is enough to know that it must be cut.
void put_element(const Field& f, TextOut& out, const Element& e, uint32_t depth) {
    if (!out.spend_step()) return;
    if (f.width == 0) {
        put_element_text(f, out, e, depth);
        return;
    }
    uint32_t width = std::min<uint32_t>(f.width, field_width_max);
    uint32_t start = out.size();
    uint32_t saved = out.limit();
    out.set_limit(std::min(saved, start + width + 1));
    put_element_text(f, out, e, depth);
    out.set_limit(saved);
    if (out.size() > start + width) {
        out.truncate(start + width);
        out.set_at(start + width - 1, '>');
    } else {
        out.fill(' ', start + width - out.size());
    }
}

} // namespace

namespace {

// The elements of one field in one instance: evenly spaced from `address`,
// or at the addresses a walk found (`walked`).
struct Elements {
    uint64_t address;
    uint64_t count;
    uint64_t element_size;
    uint64_t base;
    ByteOrder order;
    bool array;
    const FieldPlace* walked; // null when evenly spaced
};

void put_elements(const Field& field, TextOut& out, const Elements& e, uint32_t depth) {
    if (!e.array) {
        put_element(field, out, {e.address, e.element_size, e.base, e.order}, depth);
        return;
    }
    if (depth == 0) {
        write_declaration(field, out, false);
        return;
    }
    uint64_t n = std::min(e.count, array_elements_shown_max);
    out.put('[');
    for (uint64_t i = 0; i < n; ++i) {
        if (out.full()) return;
        if (i != 0) out.put(',');
        if (!e.walked) {
            put_element(field, out,
                        {e.address + i * e.element_size, e.element_size, e.base, e.order},
                        depth - 1);
            continue;
        }
        uint64_t a;
        if (!e.walked->element_address(i, a)) {
            out.put("???");
            break;
        }
        put_element(field, out, {a, e.walked->element_length(i), e.base, e.order}, depth - 1);
    }
    out.put(']');
}

} // namespace

void write_value(const Field& field, TextOut& out, const FieldPlace& place, uint64_t base,
                 uint32_t depth) {
    depth = std::min(depth, value_depth_max);
    if (place.failed) {
        out.put("???");
        return;
    }
    if (!place.present) {
        out.put("absent");
        return;
    }
    const bool walked = place.varying();
    put_elements(field, out,
                 {place.address, place.count, place.element_size, base, place.order,
                  shows_as_array(field, place), walked ? &place : nullptr},
                 depth);
}

void write_instance(const Defn& def, TextOut& out, uint64_t address, uint32_t depth) {
    depth = std::min(depth, value_depth_max);
    if (depth == 0) {
        out.put(def.name);
        return;
    }
    if (!out.spend_step()) return;
    out.put('{');
    if (!def.follows_data) {
        // The fixed layout, without making one.
        uint32_t seen = 0;
        bool first = true;
        for (const Field* f : def.fields) {
            if (seen++ == instance_fields_shown_max || out.full()) break;
            if (f->flags & attr_suppress) continue;
            const uint64_t at = address + f->offset;
            if (!is_valid(*f, at, address)) continue;
            if (!first) out.put(',');
            first = false;
            put_elements(*f, out,
                         {at, f->count, f->element_size, address, ByteOrder::as_field,
                          f->count != 1, nullptr},
                         std::min(depth - 1, value_depth_max));
        }
        out.put('}');
        return;
    }
    LayoutScope layouts;
    auto layout = instance_layout(def, address);
    uint32_t seen = 0;
    bool first = true;
    for (std::size_t i = 0; i < layout->fields.size(); ++i) {
        const Field* f = layout->fields[i];
        const FieldPlace& place = layout->places[i];
        if (seen++ == instance_fields_shown_max || out.full()) break;
        if (f->flags & attr_suppress) continue;
        if (!place.failed && !place.present) continue;
        if (!place.failed && !is_valid(*f, place.address, address)) continue;
        if (!first) out.put(',');
        first = false;
        write_value(*f, out, place, address, depth - 1);
    }
    out.put('}');
}
