#pragma once
// Mapping tables: values (under a mask) and the names shown for them.

#include <cstdint>

#include "base/list.h"
#include "base/shared_str.h"

// One entry of a map.
struct Maplet : ListElement {
    SharedStr name; // not padded
    uint64_t value = 0;
    uint64_t mask = ~uint64_t{0};
    int32_t suppressed = 0; // never matches a shown number, still found by name

    Maplet(SharedStr name, uint64_t value, uint64_t mask, int32_t suppressed)
        : name(name), value(value), mask(mask), suppressed(suppressed) {}
    ~Maplet() override = default;
};

// A mapping table.
struct Map : ListElement {
    SharedStr name;
    ListOf<Maplet> maplets; // owned, in declaration order

    explicit Map(SharedStr name) : name(name) {}
    ~Map() override = default;
};
