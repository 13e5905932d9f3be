#pragma once
// The attribute keywords, one row each: the operand a keyword takes and the
// bits it sets and clears in an attribute word.

#include <array>
#include <cstdint>

#include "defs/attributes.h"
#include "defs/sym.h"

// What follows an attribute keyword. Keywords without an operand that
// belong to no single field are attribute statements as well.
enum class AttributeOperand : uint8_t {
    statement, // none; also an attribute statement and a body member
    none,      // none; a field's own
    map_name,
    ptr_target,
    add_value,
    mult_value,
    alignment,
    detail,
    valid_text,
    width_value,
    bit_range,
};

struct AttributeKeyword {
    uint32_t kind;
    AttributeOperand operand;
    uint32_t set;   // once the operand has been read
    uint32_t clear; // before `set`
    constexpr uint32_t applied_to(uint32_t flags) const { return (flags & ~clear) | set; }
};

inline constexpr AttributeKeyword attribute_keywords[] = {
    {k_asc, AttributeOperand::statement, attr_asc, attr_display_modes},
    {k_ebc, AttributeOperand::statement, attr_ebc, attr_display_modes},
    {k_bin, AttributeOperand::statement, attr_bin, attr_display_modes},
    {k_oct, AttributeOperand::statement, attr_oct, attr_display_modes},
    {k_dec, AttributeOperand::statement, attr_dec, attr_display_modes},
    {k_hex, AttributeOperand::statement, attr_hex, attr_display_modes},
    {k_time, AttributeOperand::statement, attr_time, attr_display_modes},
    {k_sym, AttributeOperand::statement, attr_sym, attr_display_modes},
    {k_signed, AttributeOperand::statement, attr_signed, 0},
    {k_unsigned, AttributeOperand::statement, 0, attr_signed},
    {k_be, AttributeOperand::statement, attr_be, 0},
    {k_le, AttributeOperand::statement, 0, attr_be},
    {k_rel, AttributeOperand::statement, attr_rel, 0},
    {k_abs, AttributeOperand::statement, 0, attr_rel},
    {k_mul, AttributeOperand::statement, attr_mul, 0},
    {k_nomul, AttributeOperand::statement, 0, attr_mul},
    {k_null, AttributeOperand::statement, attr_null, 0},
    {k_nonull, AttributeOperand::statement, 0, attr_null},
    {k_seg, AttributeOperand::statement, attr_seg, 0},
    {k_noseg, AttributeOperand::statement, 0, attr_seg},
    {k_code, AttributeOperand::statement, attr_code, 0},
    {k_nocode, AttributeOperand::statement, 0, attr_code},
    {k_lj, AttributeOperand::statement, attr_lj, 0},
    {k_nolj, AttributeOperand::statement, 0, attr_lj},
    {k_glue, AttributeOperand::statement, attr_glue, 0},
    {k_noglue, AttributeOperand::statement, 0, attr_glue},
    {k_zterm, AttributeOperand::statement, attr_zterm, 0},
    {k_nozterm, AttributeOperand::statement, 0, attr_zterm},
    {k_map, AttributeOperand::map_name, attr_map, attr_display_modes},
    {k_ptr, AttributeOperand::ptr_target, attr_ptr, 0},
    {k_add, AttributeOperand::add_value, 0, 0},
    {k_mult, AttributeOperand::mult_value, 0, 0},
    {k_align, AttributeOperand::alignment, 0, 0},
    {k_open, AttributeOperand::detail, 0, 0},
    {k_suppress, AttributeOperand::none, attr_suppress, 0},
    {k_tag, AttributeOperand::none, attr_tag, 0},
    {k_valid, AttributeOperand::valid_text, attr_valid, 0},
    {k_width, AttributeOperand::width_value, 0, 0},
    {k_bits, AttributeOperand::bit_range, 0, 0},
};

namespace attribute_detail {

// Row index + 1 by symbol kind, 0 for a kind that is no attribute keyword.
constexpr std::array<uint8_t, k_count> build_index() {
    std::array<uint8_t, k_count> index{};
    uint8_t row = 0;
    for (const AttributeKeyword& a : attribute_keywords) index[a.kind] = ++row;
    return index;
}
inline constexpr auto index = build_index();

constexpr bool rows_are_distinct() {
    std::size_t used = 0;
    for (uint8_t i : index) used += i != 0;
    return used == std::size(attribute_keywords);
}
static_assert(rows_are_distinct(), "an attribute keyword has two rows");

} // namespace attribute_detail

// Any keyword that may follow the type of a field declaration, or null.
constexpr const AttributeKeyword* find_field_attribute(uint32_t k) {
    if (k >= k_count || attribute_detail::index[k] == 0) return nullptr;
    return &attribute_keywords[attribute_detail::index[k] - 1];
}

// A keyword that is an attribute statement on its own, or null.
constexpr const AttributeKeyword* find_attribute_statement(uint32_t k) {
    const AttributeKeyword* a = find_field_attribute(k);
    return a && a->operand == AttributeOperand::statement ? a : nullptr;
}
