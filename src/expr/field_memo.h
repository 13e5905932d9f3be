#pragma once
// The expr field values computed while one text is evaluated. Fields whose
// texts name other expr fields are computed once per (field, address)
// instead of once per use, and the computations one text may start are
// bounded, so that no definitions can make a value take exponential time.

#include <cstdint>

struct Field;

// Expr field computations one outermost text may start (memo hits are
// free); the next one fails.
inline constexpr uint32_t field_computations_max = 100000;

// Opens a memo for its lifetime when none is open (the outermost text of
// an evaluation); nested scopes share it.
class FieldMemoScope {
  public:
    FieldMemoScope();
    ~FieldMemoScope();
    FieldMemoScope(const FieldMemoScope&) = delete;
    FieldMemoScope& operator=(const FieldMemoScope&) = delete;

  private:
    bool outermost_;
};

// The remembered value of an expr field at an address (false: none, or no
// memo open).
[[nodiscard]] bool memo_lookup(const Field& field, uint64_t address, uint64_t& out);
// Counts one computation; false when the open memo's bound is reached.
[[nodiscard]] bool memo_may_compute();
// Remembers a value that was computed (only successes: a failure may come
// from the nesting bound alone and would not recur at a shallower depth).
void memo_store(const Field& field, uint64_t address, uint64_t value);
