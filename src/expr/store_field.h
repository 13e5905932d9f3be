#pragma once
// Storing a number into a field of n8..n64 type: its type, bit range and
// attribute word decide the bytes and their order.

#include <cstdint>

#include "expr/instance_layout.h"

struct Field;

// store_bits with the field's description; any other type: false, nothing
// written. A failed store may leave part of the number written.
// `order` is the byte order the field's instance chose.
[[nodiscard]] bool store_field_value(const Field& field, uint64_t address, uint64_t value,
                                     ByteOrder order = ByteOrder::as_field);
