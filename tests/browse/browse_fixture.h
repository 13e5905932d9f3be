#pragma once
// Panels over definitions parsed from small initialisation texts and bytes
// placed in the real address space; settings, tables, memory and symbols
// start fresh in every test.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/settings.h"
#include "browse/panel.h"
#include "defs/model.h"
#include "mem/address_space.h"
#include "mem/mem_section.h"
#include "support/test_bytes.h"

class BrowseTest : public ::testing::Test {
  protected:
    void SetUp() override { reset_all(); }
    void TearDown() override { reset_all(); }

    static void reset_all();
    // Parses an initialisation text; the test fails with its messages.
    static void parse(const std::string& text);
    static void place(uint64_t base, std::vector<uint8_t> bytes);
    static void place_text(uint64_t base, const std::string& text);
    static Defn* def(const char* name);
    static Field* field(const char* def, const char* name);
    // Every line's text, in order.
    static std::vector<std::string> texts(const Panel& panel);
};

// Little-endian bytes of a 32-bit number.
std::vector<uint8_t> le32(uint32_t v);
