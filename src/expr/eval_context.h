#pragma once
// The expression context of a parser (dot, def, base), set for one
// expression and given back when it ends, whichever way it ends.

#include "defs/parser.h"

#include <cstdint>

class EvalContext {
  public:
    EvalContext(Parser& parser, const uint64_t* dot, const Defn* def, uint64_t base)
        : parser_(parser), dot_(parser.dot), def_(parser.def), base_(parser.base) {
        parser.dot = dot;
        parser.def = def;
        parser.base = base;
    }
    ~EvalContext() {
        parser_.dot = dot_;
        parser_.def = def_;
        parser_.base = base_;
    }
    EvalContext(const EvalContext&) = delete;
    EvalContext& operator=(const EvalContext&) = delete;

  private:
    Parser& parser_;
    const uint64_t* dot_; // the outer context's; not owned
    const Defn* def_;     // not owned
    uint64_t base_;
};
