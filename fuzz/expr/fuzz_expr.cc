// One expression text per input, evaluated over a small memory for an
// instance of a def whose fields include a pointer, a nested def, an expr
// field that names itself and a validity text; then read as a byte string.
// Evaluation may fail but must never crash, hang or read out of bounds.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "defs/model.h"
#include "expr/evaluate.h"
#include "expr/field_value.h"
#include "mem/address_space.h"
#include "sym/sym_table.h"

namespace {
constexpr uint64_t memory_base = 0x100;
constexpr std::size_t memory_size = 0x400;

// A buffer that hands out runs, at 0x100, and one that answers byte by
// byte, right after it.
class FuzzSection final : public MemSection {
  public:
    // Adding the row number i >> 4 keeps the pattern from repeating every 256 bytes: offset 0x10
    // holds 0x51, offset 0x110 holds 0x61.
    FuzzSection(uint64_t base, bool runs) : base_(base), runs_(runs) {
        for (std::size_t i = 0; i < memory_size; ++i) bytes_[i] = uint8_t(i * 37 + (i >> 4));
        bytes_[0x40] = 0;
    }
    const char* error_message() const override { return nullptr; }
    const char* name() const override { return "fuzz"; }
    void refresh() override {}
    bool read_byte(uint64_t a, uint8_t& b) override {
        // The subtraction is unsigned, so an address below base_ wraps to a huge value and this
        // one comparison rejects both sides.
        if (a - base_ >= memory_size) return false;
        b = bytes_[a - base_];
        return true;
    }
    bool write_byte(uint64_t, uint8_t) override { return false; }
    bool is_modified() const override { return false; }
    bool save() override { return true; }
    bool set_options(const char*, SharedStr&) override { return false; }
    ByteSpan span_at(uint64_t a, uint64_t max) const override {
        if (!runs_ || a - base_ >= memory_size) return {};
        // Bytes left in the buffer: from 0x4f0 with base 0x100 a run is at most 0x10 long, however
        // large max is.
        uint64_t n = memory_size - (a - base_);
        return ByteSpan{bytes_ + (a - base_), std::size_t(n < max ? n : max)};
    }
    uint64_t unanswered_run(uint64_t a, uint64_t max) const override {
        if (!runs_ || a - base_ < memory_size) return 0;
        // Below base_ this is the distance up to it. Past the end it wraps and counts through the
        // top of the address space: from 0x500 with base 0x100 it is 2^64 - 0x400.
        uint64_t to_base = base_ - a;
        return to_base < max ? to_base : max;
    }

  private:
    uint64_t base_;
    bool runs_;
    uint8_t bytes_[memory_size];
};

Field* add(Defn* d, const char* name, FieldType type, uint64_t offset, uint64_t element_size) {
    auto* f = new Field();
    f->name = name;
    f->type = type;
    f->offset = offset;
    f->element_size = element_size;
    f->flags = attr_hex;
    f->bits = is_number_type(type) ? whole_bits(type + 1) : whole_bits(8);
    add_field(d, f);
    return f;
}

Defn* set_up() {
    // The two sections meet at 0x500, so a read across that address passes from one with spans to
    // one without.
    address_space().sections.append(new FuzzSection(memory_base, true));
    address_space().sections.append(new FuzzSection(memory_base + memory_size, false));
    (void)sym_table().add_symbol(0x180, "sym");
    add_var(new Var("N", 8));
    auto* m = new Map("m");
    m->maplets.append(new Maplet("on", 1, ~uint64_t{0}, 0));
    add_map(m);

    auto* inner = new Defn("inner");
    add(inner, "a", ft_n8, 0, 1);
    add(inner, "b", ft_n16, 1, 2)->flags |= attr_be;
    inner->size = 3;
    add_def(inner);

    // total and self have size 0 and take no room, so arr also starts at 1. Its four 2-byte
    // elements end at 8, in covers 9 to 11, next 12 and 13, raw 14 to 17: 18 bytes in all.
    auto* node = new Defn("node");
    add(node, "len", ft_n8, 0, 1);
    add(node, "total", ft_expr, 1, 0)->expr_text = "len * 2 + [n16 be . + 4]";
    // Its value depends on itself, so the evaluator has to end the recursion on its own.
    add(node, "self", ft_expr, 1, 0)->expr_text = "self + 1";
    add(node, "arr", ft_n16, 1, 2)->count = 4;
    add(node, "in", ft_def, 9, 3)->def = inner;
    Field* next = add(node, "next", ft_n16, 12, 2);
    next->flags |= attr_ptr | attr_null;
    next->target_name = "node";
    next->valid_text = "next != 0";
    add(node, "raw", ft_buf, 14, 4);
    node->size = 18;
    add_def(node);
    return node;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    // Built on the first input only; the sections, symbol and defs then serve the later ones too.
    static Defn* node = set_up();
    // The input has no terminator; the copy supplies one, and c_str() readers stop at the first
    // zero byte.
    std::string text(reinterpret_cast<const char*>(data), size);
    uint64_t dot = memory_base, v;
    (void)evaluate_text(text.c_str(), false, v, &dot, node, memory_base);
    (void)evaluate_text(text.c_str(), false, v);
    uint8_t bytes[100];
    std::size_t n = sizeof bytes;
    (void)parse_bytes_text(text.c_str(), false, bytes, n);
    for (const Field* f : node->fields) (void)is_valid(*f, memory_base + f->offset, memory_base);
    return 0;
}
