#pragma once
// An expression text of the plain kind that most expr and validity texts
// are (integer and character constants, dot, names, valof of a string
// alone, the unary, binary and conditional operators, parentheses and [ ]
// memory references without bits), compiled once into a tree and evaluated again for each instance.
// Every evaluation looks names, constants, symbols, maplets, memory and
// the default attributes up afresh, in the order a parse would, and bounds
// nesting as a parse does, so that it gives what evaluate_text gives.
// Texts of any other kind are not compiled: they are parsed each time.

#include <cstdint>
#include <string>
#include <vector>

struct Defn;
struct Field;
struct Sym;

class CompiledExpr {
  public:
    // The tree of `symbols` (end of input not included); empty() when the
    // text is not of the plain kind, or not a whole expression.
    static CompiledExpr compile(const std::vector<Sym>& symbols);
    bool empty() const { return nodes_.empty(); }

    // The text's value with the given context. `parse` is set when a name
    // has become a macro since: the text must then be parsed instead.
    [[nodiscard]] bool evaluate(uint64_t& out, const uint64_t* dot, const Defn* def, uint64_t base,
                                bool& parse) const;

  private:
    enum class Kind : uint8_t { constant, dot, name, field, unary, memory, binary, conditional };
    struct Node {
        Kind kind;
        uint8_t op = 0; // unary: the symbol kind; binary: BinOp
        // Levels of the unary grammar level a parse enters on its way to
        // this node, held while it is evaluated (NestingLevel).
        uint16_t frames = 0;
        uint32_t a = 0, b = 0; // operands
        uint32_t c = 0;        // the conditional's else; a memory default, 0: none
        uint64_t value = 0;    // constant
        int type = 0;          // memory: n8 .. n64 as 0 .. 7
        uint32_t set = 0;      // memory: attribute bits set and cleared
        uint32_t clear = 0;
        std::string name;
        // The field `name` denotes in `looked_up_in` (the fields of a def
        // are fixed once it is defined); not owned.
        mutable const Defn* looked_up_in = nullptr;
        mutable const Field* field = nullptr;
    };
    class Compiler;
    struct Context {
        const uint64_t* dot;
        const Defn* def;
        uint64_t base;
    };

    [[nodiscard]] bool eval(uint32_t node, const Context& cx, uint64_t& out) const;
    [[nodiscard]] bool eval_node(const Node& n, const Context& cx, uint64_t& out) const;
    [[nodiscard]] bool eval_name(const Node& n, const Context& cx, uint64_t& out) const;
    [[nodiscard]] bool eval_memory(const Node& n, const Context& cx, uint64_t& out) const;

    std::vector<Node> nodes_; // nodes_[0] is unused: index 0 means none
    uint32_t root_ = 0;
    bool has_names_ = false;
};
