#pragma once
// The values of fields at an address: a field's number (read from memory or
// computed from its expr text for that very instance), its validity, the
// address a pointer field points to, and, inside expressions, the value of
// a field path such as count, table[3], header.length or next->size.

#include <cstdint>
#include <string_view>

#include "expr/instance_layout.h"
#include "mem/numbers.h"

class Parser;
struct Defn;
struct Field;

// Field evaluations started from expressions that may be in progress at
// once; the next one fails.
inline constexpr int32_t field_nesting_max = 20;

// The attribute word a number is read with in an instance of that order.
inline uint32_t read_flags(uint32_t flags, ByteOrder order) {
    if (order == ByteOrder::as_field) return flags;
    return order == ByteOrder::big ? flags | attr_be : flags & ~attr_be;
}
// The value of an n8..n64 or expr field at the address of the element, in
// the instance at `base` (whose other fields its text may name), numbers
// read in `order`. buf and def fields have none. Prints nothing.
[[nodiscard]] bool field_value(const Field& field, uint64_t address, uint64_t base, ByteOrder order,
                               uint64_t& out);
// The code address the field designates: its value, or with glue the value
// of the same description stored at that value (an expr field with glue
// has none).
[[nodiscard]] bool code_address(const Field& field, uint64_t address, uint64_t base,
                                ByteOrder order, uint64_t& out);
// False when the field's validity check is enabled and its text does not
// evaluate to non-zero at the address of the field in the instance at base.
[[nodiscard]] bool is_valid(const Field& field, uint64_t address, uint64_t base);
// The address of the instance a pointer field with value `value`, stored at
// `address`, points to. `target` (the def pointed to, may be null) gives the
// size for mul; without it mul has no size to multiply by and is skipped.
uint64_t pointer_target(const Field& field, uint64_t value, const Defn* target, uint64_t address);

// The value of the path that begins with `field` (already found in `def`,
// written as `name`) for the instance at `base`; the current symbol is the
// one after the name: [ index ], . subfield and -> subfield follow.
[[nodiscard]] bool field_path_value(Parser& p, std::string_view name, const Field& field,
                                    const Defn& def, uint64_t base, uint64_t& out);
// The value of `field` (already found) for the instance at `base` when
// named alone in an expression, as field_path_value gives it (0 for an
// absent field); prints nothing.
[[nodiscard]] bool plain_field_value(const Field& field, uint64_t base, uint64_t& out);
// After a . or ->: ( identifier | valof text ), then as field_path_value.
[[nodiscard]] bool subfield_path_value(Parser& p, const Defn& def, uint64_t base, uint64_t& out);
