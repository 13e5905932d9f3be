#pragma once
// zvcapstone.so loaded through zv's own loader over a small byte memory.

#include "sym/dis_ext.h"
#include "sym/sym_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

// Bytes placed at one address; nothing answers anywhere else.
struct TestMemory {
    uint64_t base = 0;
    std::vector<uint8_t> bytes;
};
TestMemory& test_memory();

class CapstoneTest : public testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    void place(uint64_t base, std::vector<uint8_t> bytes);
    // The text at `address`, "(failed)" when the extension fails.
    std::string text_at(uint64_t address, uint64_t* length = nullptr);
    bool options(const char* text, std::string* message = nullptr);

    DisExt* dis = nullptr;
};
