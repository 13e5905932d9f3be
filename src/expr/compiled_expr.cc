/*
 * Compiles symbols by recursive descent into a flat vector of nodes, then evaluates that tree
 * recursively. The compiler's methods return node indices, with 0 for failure; a 0 is passed up
 * through each level and makes compile drop the nodes. evaluate first hands the text back to the
 * parser if one of its names is now a macro; otherwise eval takes the nesting levels recorded in a
 * node and eval_node computes its value. Field lookups are cached in mutable members, so
 * evaluating writes to the object although it is const.
 */
#include "expr/compiled_expr.h"

#include "defs/model.h"
#include "defs/sym.h"
#include "expr/eval_parts.h"
#include "expr/field_value.h"
#include "expr/operators.h"
#include "mem/numbers.h"
#include "sym/sym_table.h"

// Reads the symbols with the grammar of the evaluator, restricted to the
// plain kind; any other symbol makes the whole text not compiled.
class CompiledExpr::Compiler {
  public:
    Compiler(const std::vector<Sym>& symbols, std::vector<Node>& nodes)
        : symbols_(symbols), nodes_(nodes) {}

    // The whole text as one expression, or 0.
    uint32_t text() {
        uint32_t root = expression();
        // Symbols left over after a complete expression also make the text not compiled.
        return root && at_ == symbols_.size() ? root : 0;
    }

  private:
    // Past the last symbol this gives k_eof, so the grammar methods need no bounds checks of their
    // own.
    uint32_t kind() const { return at_ < symbols_.size() ? symbols_[at_].kind : k_eof; }
    uint32_t next_kind() const {
        return at_ + 1 < symbols_.size() ? symbols_[at_ + 1].kind : k_eof;
    }
    bool accept(uint32_t k) {
        if (kind() != k) return false;
        ++at_;
        return true;
    }
    static Node node(Kind k, uint32_t op = 0, uint32_t a = 0, uint32_t b = 0, uint32_t c = 0,
                     uint64_t value = 0) {
        Node n;
        n.kind = k;
        n.op = uint8_t(op);
        n.a = a;
        n.b = b;
        n.c = c;
        n.value = value;
        return n;
    }
    // Operands are added before the node that uses them. Callers keep the index, since a pointer
    // would not survive the vector's growth.
    uint32_t add(Node n) {
        nodes_.push_back(std::move(n));
        return uint32_t(nodes_.size() - 1);
    }

    /* expression -> binary { ? binary : binary } */
    uint32_t expression() {
        // Both expression and unary count here, so a pair of parentheses costs two levels: 1
        // reaches depth 2 and (1) reaches 4. The failing returns skip the decrement, which is
        // harmless because a failure ends the whole compilation.
        if (++depth_ > expr_nesting_max) return 0;
        uint32_t left = binary(binary_level_loosest);
        // The else part is a binary, not an expression, so a chain groups to the left: a ? b : c ?
        // d : e means (a ? b : c) ? d : e.
        while (left && accept(k_question)) {
            uint32_t if_true = binary(binary_level_loosest);
            if (!if_true || !accept(k_colon)) return 0;
            uint32_t if_false = binary(binary_level_loosest);
            if (!if_false) return 0;
            left = add(node(Kind::conditional, 0, left, if_true, if_false));
        }
        --depth_;
        return left;
    }

    /* binary(n) -> unary { op binary(level(op) + 1) } */
    uint32_t binary(uint8_t min_level) {
        uint32_t left = unary();
        while (left) {
            BinaryOpInfo info = binary_op_of(kind());
            if (info.level < min_level || info.level == 0) return left;
            ++at_;
            uint32_t right = binary(uint8_t(info.level + 1));
            if (!right) return 0;
            left = add(node(Kind::binary, uint32_t(info.op), left, right));
        }
        return 0;
    }

    /* unary -> ( + | - | ~ | ! ) unary | primary */
    uint32_t unary() {
        if (++depth_ > expr_nesting_max) return 0;
        uint32_t k = kind();
        uint32_t result;
        if (k == k_plus || k == k_minus || k == k_tilde || k == k_bang) {
            ++at_;
            uint32_t operand = unary();
            // The symbol kind is stored in the 8-bit op and compared again in eval_node, so these
            // four kinds must fit in a byte.
            result = operand ? add(node(Kind::unary, k, operand)) : 0;
        } else {
            result = primary();
        }
        --depth_;
        // Parentheses make no node, so one node can be returned through several unary levels and
        // gathers a frame from each: the constant in ((1)) ends with 3. A binary node outside
        // parentheses keeps 0.
        if (result) ++nodes_[result].frames;
        return result;
    }

    uint32_t primary() {
        const Sym& s = at_ < symbols_.size() ? symbols_[at_] : end_;
        switch (s.kind) {
        case k_integer:
            ++at_;
            return add(node(Kind::constant, 0, 0, 0, 0, s.value));
        case k_char: {
            uint64_t v = 0;
            // The first character ends up highest: AB gives 0x4142. Beyond eight characters the
            // earliest are shifted out. The cast keeps bytes from 128 up from being sign-extended.
            for (char c : s.name()) v = (v << 8) | static_cast<unsigned char>(c);
            ++at_;
            return add(node(Kind::constant, 0, 0, 0, 0, v));
        }
        case k_dot:
            ++at_;
            return add(node(Kind::dot));
        case k_ident: {
            // A name joined to more, or a field path, is left to the parser.
            uint32_t after = next_kind();
            if (after == k_concat || after == k_lbracket || after == k_dot || after == k_arrow)
                return 0;
            Node n = node(Kind::name);
            n.name = s.name();
            ++at_;
            return add(std::move(n));
        }
        case k_valof: {
            // valof "name" alone; joined texts and paths are left to the parser.
            const Sym& text = at_ + 1 < symbols_.size() ? symbols_[at_ + 1] : end_;
            const Sym& after = at_ + 2 < symbols_.size() ? symbols_[at_ + 2] : end_;
            if (text.kind != k_string || after.kind == k_concat || after.kind == k_lbracket ||
                after.kind == k_dot || after.kind == k_arrow)
                return 0;
            for (char c : text.name())
                if (static_cast<signed char>(c) < 32 || c == 127) return 0;
            Node n = node(Kind::field);
            n.name = text.name();
            at_ += 2;
            return add(std::move(n));
        }
        case k_lparen: {
            ++at_;
            uint32_t inner = expression();
            return inner && accept(k_rparen) ? inner : 0;
        }
        case k_lbracket:
            return memory();
        default:
            return 0;
        }
    }

    /* [ type { signed | unsigned | be | le } [sep] address [sep] [default] ] */
    uint32_t memory() {
        ++at_;
        if (kind() < k_n8 || kind() > k_n64) return 0;
        Node n = node(Kind::memory);
        // Relies on the kinds from k_n8 to k_n64 being consecutive.
        n.type = int(kind() - k_n8);
        ++at_;
        // A later attribute overrides an earlier one for the same bit: after be le, attr_be is in
        // clear and no longer in set. A bit not mentioned stays in neither and follows the
        // defaults at evaluation.
        for (;; ++at_) {
            uint32_t bit = kind() == k_signed || kind() == k_unsigned ? attr_signed
                           : kind() == k_be || kind() == k_le         ? attr_be
                                                                      : 0;
            if (!bit) break;
            bool set = kind() == k_signed || kind() == k_be;
            (set ? n.set : n.clear) |= bit;
            (set ? n.clear : n.set) &= ~bit;
        }
        separator();
        n.a = expression();
        if (!n.a) return 0;
        separator();
        // A separator directly before the closing bracket is accepted and gives no default.
        if (kind() != k_rbracket) {
            n.c = expression();
            if (!n.c) return 0;
        }
        if (!accept(k_rbracket)) return 0;
        return add(std::move(n));
    }

    // Takes at most one separator, and none is fine too.
    void separator() {
        if (!accept(k_comma)) (void)accept(k_semicolon);
    }

    const std::vector<Sym>& symbols_;
    std::vector<Node>& nodes_;
    std::size_t at_ = 0;
    int depth_ = 0;
    const Sym end_{};
};

// Node 0 is a placeholder, so that no real node gets the index that means none. has_names_ lets
// evaluate skip the macro check for texts without names.
CompiledExpr CompiledExpr::compile(const std::vector<Sym>& symbols) {
    CompiledExpr e;
    e.nodes_.emplace_back();
    e.nodes_[0].kind = Kind::constant;
    e.root_ = Compiler(symbols, e.nodes_).text();
    if (!e.root_) e.nodes_.clear();
    for (const Node& n : e.nodes_) e.has_names_ |= n.kind == Kind::name;
    return e;
}

bool CompiledExpr::evaluate(uint64_t& out, const uint64_t* dot, const Defn* def, uint64_t base,
                            bool& parse) const {
    // parse tells the two kinds of failure apart: true means the text has to be parsed instead,
    // false that evaluation itself failed. out is written only on success.
    parse = false;
    if (nodes_.empty()) {
        parse = true;
        return false;
    }
    if (has_names_ && !def_tables().macro_index.empty()) {
        // The whole tree is checked before anything is evaluated, so a text is never evaluated in
        // part and then parsed. Only plain names are looked at, not the names given to valof.
        for (const Node& n : nodes_) {
            if (n.kind == Kind::name && find_macro(n.name)) {
                parse = true;
                return false;
            }
        }
    }
    uint64_t value;
    if (!eval(root_, Context{dot, def, base}, value)) return false;
    out = value;
    return true;
}

bool CompiledExpr::eval(uint32_t node, const Context& cx, uint64_t& out) const {
    const Node& n = nodes_[node];
    if (n.frames) {
        // The levels stay held while the operands are evaluated, so nesting adds up along the path
        // from the root. If they cannot be had, the node fails.
        NestingLevel levels(n.frames);
        return levels.ok && eval_node(n, cx, out);
    }
    return eval_node(n, cx, out);
}

bool CompiledExpr::eval_node(const Node& n, const Context& cx, uint64_t& out) const {
    switch (n.kind) {
    case Kind::constant:
        out = n.value;
        return true;
    case Kind::dot:
        if (!cx.dot) return false;
        out = *cx.dot;
        return true;
    case Kind::field:
        if (!cx.def) return false;
        // A failed lookup is cached as well, as a null field, and is not repeated until another
        // def comes along.
        if (n.looked_up_in != cx.def) {
            n.field = find_field(cx.def, n.name);
            n.looked_up_in = cx.def;
        }
        return n.field && plain_field_value(*n.field, cx.base, out);
    case Kind::name:
        return eval_name(n, cx, out);
    case Kind::memory:
        return eval_memory(n, cx, out);
    case Kind::unary: {
        if (!eval(n.a, cx, out)) return false;
        switch (n.op) {
        case k_minus:
            out = 0 - out;
            break;
        case k_tilde:
            out = ~out;
            break;
        case k_bang:
            out = (out == 0);
            break;
        // Unary plus leaves the operand's value as it is.
        default:
            break;
        }
        return true;
    }
    case Kind::binary: {
        uint64_t left, right;
        // Both operands are evaluated whatever the operator, so a failing right side fails the
        // expression even if the left would settle it.
        if (!eval(n.a, cx, left) || !eval(n.b, cx, right)) return false;
        const char* error = nullptr;
        return apply_binary(BinOp(n.op), left, right, out, error);
    }
    case Kind::conditional: {
        uint64_t test, if_true, if_false;
        // Both branches are evaluated before one is chosen, so a failure in the branch not taken
        // still fails the whole.
        if (!eval(n.a, cx, test) || !eval(n.b, cx, if_true) || !eval(n.c, cx, if_false))
            return false;
        out = test ? if_true : if_false;
        return true;
    }
    }
    return false;
}

// The first match wins: a field of the def, then a variable, a symbol and a maplet. Without a def
// the field step is skipped, whereas valof fails.
bool CompiledExpr::eval_name(const Node& n, const Context& cx, uint64_t& out) const {
    if (cx.def) {
        if (n.looked_up_in != cx.def) {
            n.field = find_field(cx.def, n.name);
            n.looked_up_in = cx.def;
        }
        // A field that exists but yields no plain value fails here; the name does not fall through
        // to a variable.
        if (n.field) return plain_field_value(*n.field, cx.base, out);
    }
    if (const Var* v = find_var(n.name)) {
        out = v->value;
        return true;
    }
    if (sym_table().find_by_name(n.name.c_str(), out)) return true;
    return find_maplet_anywhere(n.name, out);
}

bool CompiledExpr::eval_memory(const Node& n, const Context& cx, uint64_t& out) const {
    // The text's own attributes win over the defaults, which are read at each evaluation: with
    // attr_be on by default, le puts it in clear and the bit is off for this fetch.
    uint32_t attrs = (default_flags() & ~n.clear) | n.set;
    uint64_t address, fallback = 0;
    if (!eval(n.a, cx, address)) return false;
    // The default is computed before the fetch, so its failure fails the reference even where the
    // memory could be read.
    if (n.c && !eval(n.c, cx, fallback)) return false;
    if (fetch_bits(n.type, whole_bits(number_width(n.type)), attrs, address, out)) return true;
    out = fallback;
    // Without a default a failed fetch is a failure; the 0 put in out does not reach evaluate's
    // caller.
    return n.c != 0;
}
