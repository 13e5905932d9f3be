/*
 * Rejects non-number types before store_bits runs, and passes it the attribute word that
 * read_flags makes for `order`.
 */
#include "expr/store_field.h"

#include "defs/model.h"
#include "expr/field_value.h"
#include "mem/numbers.h"

bool store_field_value(const Field& field, uint64_t address, uint64_t value, ByteOrder order) {
    if (!is_number_type(field.type)) return false;
    return store_bits(int(field.type), field.bits, read_flags(field.flags, order), address, value);
}
