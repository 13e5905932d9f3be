#pragma once
// Defs and their fields: the layout of one structure or union, flat, in
// declaration order.

#include <cstdint>
#include <memory>
#include <vector>

#include "base/list.h"
#include "base/shared_str.h"
#include "defs/attributes.h"
#include "mem/bit_range.h"

struct Defn;
struct FieldText;
struct Map;

// n8 to n64 are codes 0 to 7, a number of code + 1 bytes.
enum FieldType : uint32_t {
    ft_n8 = 0,
    ft_n16 = 1,
    ft_n24 = 2,
    ft_n32 = 3,
    ft_n40 = 4,
    ft_n48 = 5,
    ft_n56 = 6,
    ft_n64 = 7,
    ft_expr = 8,
    ft_buf = 9,
    ft_def = 10,
};
constexpr bool is_number_type(uint32_t t) {
    return t <= ft_n64;
}

inline constexpr uint16_t field_width_max = 500;

// The texts that lay a field out afresh in each instance, taken from its
// data; a field without them has one fixed place in every instance.
struct FieldLayout {
    SharedStr count_text;  // the number of elements
    SharedStr if_text;     // present only where non-zero
    SharedStr while_text;  // one more element while non-zero
    SharedStr addr_text;   // the address, apart from the layout
    SharedStr length_text; // a buf's length
    // buf N D: the records held, one after another, in a buf whose extent
    // is its length (the Field's element_size, or length_text's value).
    Defn* records = nullptr;
    uint64_t length = 0; // buf N D with a number N
    // The texts as read at their first evaluation, as Field's own.
    mutable std::shared_ptr<const FieldText> count_read, if_read, while_read, addr_read,
        length_read;
};
inline constexpr uint16_t field_detail_max = 3;

// One field of a def.
struct Field : ListElement {
    uint64_t offset = 0; // from the instance start; an absolute address with `at`
    uint64_t count = 1;
    FieldType type = ft_n8;
    BitRange bits = whole_bits(1);
    uint32_t flags = 0;
    uint64_t element_size = 1;
    Defn* def = nullptr; // the nested def of a def field; not owned
    SharedStr expr_text;
    SharedStr target_name; // the def a ptr field points to, resolved when followed
    uint64_t add = 0;      // used as signed; wraps like the pointer arithmetic
    uint64_t mult = 1;
    Map* map = nullptr; // not owned
    SharedStr name;     // padded to the def's longest field name
    uint16_t detail = 1;
    uint16_t width = 0;
    SharedStr valid_text;
    Defn* parent = nullptr; // the def holding the field; not owned
    // expr_text and valid_text as read at their first evaluation
    // (expr/field_text.h); each holds the text it was read from, so that a
    // new text is read again.
    mutable std::shared_ptr<const FieldText> expr_read;
    mutable std::shared_ptr<const FieldText> valid_read;
    // Null for a field of fixed layout; shared by copies of the field.
    std::shared_ptr<const FieldLayout> layout;

    Field() = default;
    Field(uint64_t offset, uint64_t count, FieldType type, BitRange bits, uint64_t element_size,
          Defn* def, uint32_t flags, SharedStr expr_text, SharedStr target_name, uint64_t add,
          uint64_t mult, Map* map, SharedStr name, uint16_t detail, uint16_t width,
          SharedStr valid_text);
    ~Field() override = default;
};

// One step of a def's layout as its body declares it, replayed for each
// instance of a def whose layout follows the data.
struct LayoutStep {
    enum Kind : uint8_t { open_struct, open_union, close, at_absolute, at_relative, align, place };
    Kind kind;
    uint64_t value = 0;     // alignment; at's offset or, relative, its move
    Field* field = nullptr; // not owned
    bool at_symbol = false; // a field placed by `at`: its offset is the symbol's
};

// A def: a structure or union layout.
struct Defn : ListElement {
    ListOf<Field> fields; // owned, nested bodies' members included
    SharedStr name;
    uint64_t size = 0; // the fixed part: every layout text taken as 0
    // Laid out per instance: some field has layout texts, is of such a def,
    // or the def's byte order follows a text.
    bool follows_data = false;
    bool size_varies = false;      // some instances are longer than others
    std::vector<LayoutStep> steps; // kept only when follows_data
    // `be`/`le` text: the numbers' byte order in each instance; order_big
    // is the order where the text is non-zero.
    SharedStr order_text;
    bool order_big = false;
    mutable std::shared_ptr<const FieldText> order_read;

    explicit Defn(SharedStr name) : name(name) {}
    ~Defn() override = default;
};
