#pragma once
// A text of a field or def (expr, valid, layout and byte-order texts)
// evaluated for one instance: read once into symbols and a tree, evaluated
// with the instance's def as context.

#include <cstdint>
#include <memory>

#include "base/shared_str.h"

struct Defn;
struct FieldText;

// `cache` holds the text as read; it is read again when the text changes.
// Prints nothing.
[[nodiscard]] bool evaluate_instance_text(const SharedStr& text,
                                          std::shared_ptr<const FieldText>& cache, const Defn* def,
                                          uint64_t dot, uint64_t base, uint64_t& out);
