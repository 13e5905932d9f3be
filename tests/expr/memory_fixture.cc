/*
 * Backs expression tests with buffers placed in the global address space. SetUp empties the shared
 * tables and sections and points the status hook at one static string; add_memory then installs
 * buffers, and eval runs an expression and copies that string into messages. TearDown resets the
 * same global state for the next test.
 */
#include "memory_fixture.h"

#include "base/hooks.h"
#include "expr/evaluate.h"

#include <algorithm>
#include <cstdlib>

std::vector<uint8_t> hex_bytes(const char* text) {
    std::vector<uint8_t> out;
    const char* p = text;
    while (*p) {
        if (*p == ' ') {
            ++p;
            continue;
        }
        char pair[3] = {p[0], p[1], 0};
        out.push_back(uint8_t(std::strtoul(pair, nullptr, 16)));
        p += 2;
    }
    return out;
}

ByteSpan BufferSection::span_at(uint64_t address, uint64_t max) const {
    if (!runs_ || !covers(address)) return {};
    uint64_t offset = address - base_;
    // Cut at the buffer's end: base 0x1000, 0x300 bytes, address 0x12F0 and max 0x40 give 0x10
    // bytes.
    return ByteSpan{bytes_.data() + offset, std::size_t(std::min(max, bytes_.size() - offset))};
}

uint64_t BufferSection::unanswered_run(uint64_t address, uint64_t max) const {
    if (!runs_ || covers(address)) return 0;
    uint64_t to_base = base_ - address; // wraps when the buffer lies below
    return std::min(max, to_base);
}

std::string& shown_status() {
    static std::string text;
    return text;
}

void ExprTest::SetUp() {
    reset_def_tables();
    settings().set_address_bits(32);
    settings().segoff_mapping = false;
    address_space().sections.clear();
    hooks().show_status = [](const char* text) { shown_status() = text; };
}

void ExprTest::TearDown() {
    address_space().sections.clear();
    reset_def_tables();
    settings().set_address_bits(32);
    settings().segoff_mapping = false;
    hooks() = Hooks{};
}

BufferSection* ExprTest::add_memory(uint64_t base, const char* hex, bool runs) {
    return add_memory(base, hex_bytes(hex), runs);
}

BufferSection* ExprTest::add_memory(uint64_t base, std::vector<uint8_t> bytes, bool runs) {
    auto* s = new BufferSection(base, std::move(bytes), runs);
    // Order matters: where sections overlap, the one added first answers.
    address_space().sections.append(s);
    return s;
}

bool ExprTest::eval(const char* text, uint64_t& out, const uint64_t* dot, const Defn* def,
                    uint64_t base) {
    // Cleared first so that an earlier failure's text can't end up in messages when this
    // evaluation succeeds.
    shown_status().clear();
    bool ok = evaluate_text(text, true, out, dot, def, base);
    messages = shown_status();
    return ok;
}
