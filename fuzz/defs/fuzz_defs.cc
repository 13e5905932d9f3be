// One initialisation file per input, parsed from empty tables; the parse
// may fail but must never crash, hang or read out of bounds. The defs it
// made are then laid out and written over a small memory.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "defs/model.h"
#include "defs/parser.h"
#include "expr/instance_layout.h"
#include "mem/address_space.h"
#include "render/value_format.h"

namespace {
constexpr uint64_t memory_base = 0x100;
constexpr std::size_t memory_size = 0x200;
// Defs laid out per input: enough to reach nested ones, few enough to
// keep an input quick.
constexpr int defs_laid_out = 8;

// Bytes of every value, with small counts and lengths near the start and
// a zero now and then to end while arrays.
class FuzzSection final : public MemSection {
  public:
    FuzzSection() {
        for (std::size_t i = 0; i < memory_size; ++i) bytes_[i] = uint8_t(i % 7 == 6 ? 0 : i * 29);
        bytes_[0] = 2;
        bytes_[1] = 3;
    }
    const char* error_message() const override { return nullptr; }
    const char* name() const override { return "fuzz"; }
    void refresh() override {}
    bool read_byte(uint64_t a, uint8_t& b) override {
        if (a - memory_base >= memory_size) return false;
        b = bytes_[a - memory_base];
        return true;
    }
    bool write_byte(uint64_t, uint8_t) override { return false; }
    bool is_modified() const override { return false; }
    bool save() override { return true; }
    bool set_options(const char*, SharedStr&) override { return false; }

  private:
    uint8_t bytes_[memory_size];
};

// Every field's value in the instance's layout, and the whole instance.
void lay_out_and_write(const Defn& def, uint64_t at) {
    LayoutScope layouts;
    auto layout = instance_layout(def, at);
    for (std::size_t i = 0; i < layout->fields.size(); ++i) {
        TextOut out;
        write_value(*layout->fields[i], out, layout->places[i], at, 2);
    }
    TextOut out;
    write_instance(def, out, at, 3);
}

void lay_out_and_write_defs() {
    int n = 0;
    for (ListOf<Defn>& bucket : def_tables().defs)
        for (Defn* d : bucket) {
            if (n++ == defs_laid_out) return;
            lay_out_and_write(*d, memory_base);
            lay_out_and_write(*d, memory_base + memory_size - 0x10);
        }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    static const bool memory_placed = [] {
        address_space().sections.append(new FuzzSection());
        return true;
    }();
    (void)memory_placed;
    reset_def_tables();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream messages;
    {
        Parser parser(in, messages, "fuzz.ini");
        (void)parser.parse_file();
    }
    lay_out_and_write_defs();
    // Expressions typed later read the macros and constants the file left.
    {
        Parser parser{std::string_view(reinterpret_cast<const char*>(data), size)};
        (void)parser.parse_file();
    }
    return 0;
}
