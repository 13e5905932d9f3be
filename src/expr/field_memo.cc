/*
 * Keeps computed values in one process-wide table, together with a count of the computations
 * started. Scopes raise and lower `depth`; the one that found it at 0 resets the count and empties
 * the table when it closes. With no scope open, lookups miss, stores do nothing and computations
 * are not counted.
 */
#include "expr/field_memo.h"

#include <memory>
#include <unordered_map>

namespace {
struct Key {
    // Fields are told apart by the address of their Field object.
    const Field* field;
    uint64_t address;
    bool operator==(const Key&) const = default;
};

struct KeyHash {
    std::size_t operator()(const Key& k) const {
        uint64_t h = reinterpret_cast<uintptr_t>(k.field) * 0x9E3779B97F4A7C15u;
        return std::size_t(h ^ (k.address + (h >> 29)) * 0xBF58476D1CE4E5B9u);
    }
};

// The memo of the evaluation in progress: open while `depth` > 0. The table
// is made only when a nested expr field is first computed.
struct Memo {
    int depth = 0;
    uint32_t computations = 0;
    std::unique_ptr<std::unordered_map<Key, uint64_t, KeyHash>> values;
};
Memo memo;
} // namespace

FieldMemoScope::FieldMemoScope() : outermost_(memo.depth == 0) {
    ++memo.depth;
}

FieldMemoScope::~FieldMemoScope() {
    --memo.depth;
    if (!outermost_) return;
    memo.computations = 0;
    // clear() leaves the map itself in place for the next evaluation to use.
    if (memo.values) memo.values->clear();
}

bool memo_lookup(const Field& field, uint64_t address, uint64_t& out) {
    if (memo.depth == 0 || !memo.values) return false;
    auto it = memo.values->find(Key{&field, address});
    if (it == memo.values->end()) return false;
    out = it->second;
    return true;
}

bool memo_may_compute() {
    if (memo.depth == 0) return true;
    if (memo.computations >= field_computations_max) return false;
    ++memo.computations;
    return true;
}

void memo_store(const Field& field, uint64_t address, uint64_t value) {
    if (memo.depth == 0) return;
    if (!memo.values) memo.values = std::make_unique<std::unordered_map<Key, uint64_t, KeyHash>>();
    memo.values->insert_or_assign(Key{&field, address}, value);
}
