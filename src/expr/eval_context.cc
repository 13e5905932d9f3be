/*
 * Saves the parser's current context in the member initialisers, before the body overwrites it,
 * and restores it on destruction.
 */
#include "expr/eval_context.h"

#include "defs/parser.h"

EvalContext::EvalContext(Parser& parser, const uint64_t* dot, const Defn* def, uint64_t base)
    : parser_(parser), dot_(parser.dot), def_(parser.def), base_(parser.base) {
    parser.dot = dot;
    parser.def = def;
    parser.base = base;
}

EvalContext::~EvalContext() {
    parser_.dot = dot_;
    parser_.def = def_;
    parser_.base = base_;
}
