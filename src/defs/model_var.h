#pragma once
// Named constants and macros.

#include <cstdint>

#include "base/list.h"
#include "base/shared_str.h"
#include "defs/sym.h"

// A named constant. Its value never changes: a change replaces the Var.
struct Var : ListElement {
    SharedStr name;
    uint64_t value = 0;

    Var(SharedStr name, uint64_t value) : name(name), value(value) {}
    ~Var() override = default;
};

// A formal parameter of a macro, with the actual argument during one expansion.
struct Parameter : ListElement {
    SharedStr name;
    ListOf<Sym> tokens; // owned; empty between expansions

    explicit Parameter(SharedStr name) : name(name) {}
    ~Parameter() override = default;
};

// A macro defined with defm.
struct Macro : ListElement {
    SharedStr name;
    ListOf<Parameter> params; // owned, in order; empty without a parameter list
    ListOf<Sym> body;         // owned copies of the body's symbols
    uint32_t expanding = 0;   // set while an expansion is read: no self-expansion

    explicit Macro(SharedStr name) : name(name) {}
    ~Macro() override = default;
};
