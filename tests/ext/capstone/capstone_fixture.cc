/*
 * Runs the disassembler extension over a replaceable block of bytes. SetUp clears the symbols and
 * the bytes, then loads the extension with read_test_memory as its source of bytes. place swaps in
 * a new block, which later decodes read through that callback, and TearDown releases the extension
 * and clears the symbols again.
 */
#include "capstone_fixture.h"

namespace {

bool read_test_memory(uint64_t address, uint8_t* out) {
    const TestMemory& m = test_memory();
    // The base is compared first because the unsigned difference would wrap for a lower address.
    // Comparing the offset with the size avoids a sum that could overflow.
    if (address < m.base || address - m.base >= m.bytes.size()) return false;
    *out = m.bytes[address - m.base];
    return true;
}

} // namespace

TestMemory& test_memory() {
    static TestMemory memory;
    return memory;
}

void CapstoneTest::SetUp() {
    sym_table().clear();
    test_memory() = {};
    dis = load_disassembler("capstone", read_test_memory);
    ASSERT_NE(dis, nullptr);
    ASSERT_STREQ(dis->message.c_str(), "");
}

void CapstoneTest::TearDown() {
    release_disassembler();
    sym_table().clear();
}

void CapstoneTest::place(uint64_t base, std::vector<uint8_t> bytes) {
    test_memory() = {base, std::move(bytes)};
}

std::string CapstoneTest::text_at(uint64_t address, uint64_t* length) {
    char text[zvdis_text_max + 1];
    uint64_t n = 0;
    // A failed decode leaves the caller's length as it was.
    if (!dis->disassemble(address, n, text)) return "(failed)";
    if (length) *length = n;
    return text;
}

bool CapstoneTest::options(const char* text, std::string* message) {
    SharedStr m;
    bool ok = dis->set_disassembler_options(text, m);
    if (message) *message = m.c_str();
    return ok;
}
