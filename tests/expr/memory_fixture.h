#pragma once
// A small fake memory for expression tests: sections over test buffers,
// installed in the real address space, and the definition tables emptied
// around each test.

#include "base/settings.h"
#include "defs/model.h"
#include "mem/address_space.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Bytes from a text of hexadecimal pairs separated by spaces.
std::vector<uint8_t> hex_bytes(const char* text);

// A section over a buffer at a base address. With `runs` it hands out
// contiguous runs as a file section does; without, it answers byte by byte
// as an extension section does.
class BufferSection final : public MemSection {
  public:
    BufferSection(uint64_t base, std::vector<uint8_t> bytes, bool runs)
        : base_(base), bytes_(std::move(bytes)), runs_(runs) {}

    const char* error_message() const override { return nullptr; }
    const char* name() const override { return "buffer"; }
    void refresh() override {}
    bool read_byte(uint64_t address, uint8_t& byte) override {
        if (!covers(address)) return false;
        byte = bytes_[address - base_];
        ++reads;
        return true;
    }
    bool write_byte(uint64_t address, uint8_t byte) override {
        if (!covers(address)) return false;
        bytes_[address - base_] = byte;
        return true;
    }
    bool is_modified() const override { return false; }
    bool save() override { return true; }
    bool set_options(const char*, SharedStr&) override { return false; }
    ByteSpan span_at(uint64_t address, uint64_t max) const override;
    uint64_t unanswered_run(uint64_t address, uint64_t max) const override;

    bool covers(uint64_t address) const { return address - base_ < bytes_.size(); }
    std::vector<uint8_t>& bytes() { return bytes_; }
    uint64_t reads = 0; // read_byte calls

  private:
    uint64_t base_;
    std::vector<uint8_t> bytes_;
    bool runs_;
};

// Empty definition tables, default settings and an empty address space
// before each test; memory added with add_memory is removed after it.
class ExprTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    BufferSection* add_memory(uint64_t base, const char* hex, bool runs = true);
    BufferSection* add_memory(uint64_t base, std::vector<uint8_t> bytes, bool runs = true);

    // evaluate_text with the report flag on; `messages` gets what the status
    // line would show on failure.
    bool eval(const char* text, uint64_t& out, const uint64_t* dot = nullptr,
              const Defn* def = nullptr, uint64_t base = 0);
    std::string messages;
};

// The status line text of the last failed evaluation with the report flag.
std::string& shown_status();
