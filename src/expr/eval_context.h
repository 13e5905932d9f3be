#pragma once
// The expression context of a parser (dot, def, base), set for one
// expression and given back when it ends, whichever way it ends.

#include <cstdint>

class Parser;
struct Defn;

class EvalContext {
  public:
    EvalContext(Parser& parser, const uint64_t* dot, const Defn* def, uint64_t base);
    ~EvalContext();
    EvalContext(const EvalContext&) = delete;
    EvalContext& operator=(const EvalContext&) = delete;

  private:
    Parser& parser_;
    const uint64_t* dot_; // the outer context's; not owned
    const Defn* def_;     // not owned
    uint64_t base_;
};
