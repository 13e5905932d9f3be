#pragma once
// Test memory: bytes at [base, base + size) as a section of the real
// address space; every other address is unreadable and nothing is written.

#include "mem/mem_section.h"

#include <cstdint>
#include <vector>

class TestBytes final : public MemSection {
  public:
    TestBytes(uint64_t base, std::vector<uint8_t> bytes) : base_(base), bytes_(std::move(bytes)) {}
    const char* error_message() const override { return nullptr; }
    const char* name() const override { return "bytes"; }
    void refresh() override {}
    bool read_byte(uint64_t address, uint8_t& byte) override {
        if (address - base_ >= bytes_.size()) return false;
        byte = bytes_[address - base_];
        return true;
    }
    bool write_byte(uint64_t, uint8_t) override { return false; }
    bool is_modified() const override { return false; }
    bool save() override { return true; }
    bool set_options(const char*, SharedStr&) override { return false; }

  private:
    uint64_t base_;
    std::vector<uint8_t> bytes_;
};
