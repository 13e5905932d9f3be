#pragma once
// The commands that ask for an expression, a name or a def on the status
// line: evaluating, setting constants, opening a def or code at an
// address, giving a slide-matcher pattern. Each returns 1 when it
// completed; its messages are its only other output.

#include <cstdint>

struct Defn;

// What the caller's expressions are evaluated in: the dot value (none when
// null), the def and the base address of the instance at hand.
struct EvalContext {
    const uint64_t* dot = nullptr;
    const Defn* def = nullptr;
    uint64_t base = 0;
};

// The named constant that every evaluation leaves its value in.
inline constexpr const char* last_value_name = "_last";

int evaluate_command(const EvalContext& context = {});
int set_variable_command(const EvalContext& context = {});
// Asks "def: " (a name and an optional count), then "address: ".
int show_def_at_address(const uint64_t* dot = nullptr);
// Asks "def: " only and opens it at `address`.
int show_def_at(uint64_t address);
int show_code_at_address(const uint64_t* dot = nullptr);
// Matcher n, 0 to 11.
int give_slide_matcher(int n);
