#pragma once
// The text of field values, def instances and field declarations. Every
// operation appends to a TextOut; nothing here changes data or definitions.
// Pieces that cannot be read show as "???". The depth is the number of
// nesting levels still to expand (0 expands nothing); depths above
// value_depth_max are treated as value_depth_max.

#include "render/text_out.h"

#include <cstdint>

#include "expr/instance_layout.h"

struct Field;
struct Defn;
struct Map;

inline constexpr uint32_t value_depth_max = 64;
inline constexpr uint64_t array_elements_shown_max = 250;
inline constexpr uint32_t instance_fields_shown_max = 250;
inline constexpr uint64_t text_buffer_shown_max = 498; // bytes of an asc/ebc buf
inline constexpr uint64_t hex_buffer_shown_max = 249;  // bytes of a hex buf

// The field's declaration as definition-language text: "4 n16 be signed dec".
// An array's value at depth 0 is its declaration without the layout texts.
void write_declaration(const Field& field, TextOut& out, bool layout_texts = true);

// The field's value as its instance at `base` places it: one element, or an
// array in "[" "," "]" (the declaration at depth 0); "absent" for a field
// the instance leaves out, "???" for one it could not lay out.
void write_value(const Field& field, TextOut& out, const FieldPlace& place, uint64_t base,
                 uint32_t depth);

// A def instance in "{" "," "}" with its shown, valid members; the def's
// name at depth 0.
void write_instance(const Defn& def, TextOut& out, uint64_t address, uint32_t depth);

// A number already fetched, in the field's display mode (with its sign, and
// for dec its width).
void write_number(TextOut& out, const Field& field, uint64_t value);

// symbol+offset, or the address in hex, with address_bits digits.
void write_symbolic(TextOut& out, uint64_t address);

// The names of the matching maplets and any rest in hex ("READ|WRITE|0x4").
void write_mapped(TextOut& out, const Map& map, uint64_t value);
