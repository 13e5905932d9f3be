#pragma once
// Definitions parsed from small initialisation texts, bytes placed in the
// real address space, fresh settings and tables for every test.

#include "base/process_state.h"
#include "base/settings.h"
#include "defs/model.h"
#include "defs/parser.h"
#include "mem/address_space.h"
#include "mem/mem_section.h"
#include "render/value_format.h"
#include "support/test_bytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

class RenderTest : public ::testing::Test {
  protected:
    void SetUp() override { reset_process_state(); }
    void TearDown() override { reset_process_state(); }

    void parse(const std::string& text) {
        Parser p{std::string_view(text)};
        ASSERT_TRUE(p.parse_file()) << text << "\n" << p.messages();
    }
    // Later placements win over earlier ones where they overlap.
    void place(uint64_t base, std::vector<uint8_t> bytes) {
        address_space().sections.prepend(new TestBytes(base, std::move(bytes)));
    }

    static const Field& field_of(const char* def, const char* field) {
        const Defn* d = find_def(def);
        EXPECT_NE(d, nullptr) << def;
        const Field* f = d ? find_field(d, field) : nullptr;
        EXPECT_NE(f, nullptr) << field;
        static const Field none;
        return f ? *f : none;
    }
    // The value of a field of the instance at `base`.
    static std::string value(const char* def, const char* field, uint64_t base, uint32_t depth) {
        const Field& f = field_of(def, field);
        TextOut out;
        write_value(f, out, fixed_place(f, base), base, depth);
        return std::string(out.view());
    }
    static std::string instance(const char* def, uint64_t base, uint32_t depth) {
        const Defn* d = find_def(def);
        if (!d) return "no def " + std::string(def);
        TextOut out;
        write_instance(*d, out, base, depth);
        return std::string(out.view());
    }
    // The value at depth 1 of the one field `decl` declares, over `bytes` at
    // 0x1000, after the statements of `prelude`.
    std::string shown(const std::string& decl, std::vector<uint8_t> bytes,
                      const std::string& prelude = "") {
        reset_def_tables();
        address_space().destroy_all();
        parse(prelude + " def t { " + decl + " \"v\"; }");
        place(0x1000, std::move(bytes));
        return value("t", "v", 0x1000, 1);
    }
    static std::string declaration(const char* def, const char* field) {
        TextOut out;
        write_declaration(field_of(def, field), out);
        return std::string(out.view());
    }
};
