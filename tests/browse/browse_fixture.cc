/*
 * Sets up what panel tests work on: definitions come from the real parser, and bytes become
 * sections of the shared address space. Lookups record a test failure for an unknown name but
 * still return null, so the test carries on.
 */
#include "browse_fixture.h"
#include "base/process_state.h"

#include "defs/parser.h"
#include "sym/dis_ext.h"
#include "sym/sym_table.h"

void BrowseTest::reset_all() {
    reset_process_state();
}

void BrowseTest::parse(const std::string& text) {
    Parser p{std::string_view(text)};
    // A failed ASSERT leaves only this function; the calling test goes on with whatever was
    // defined.
    ASSERT_TRUE(p.parse_file()) << text << "\n" << p.messages();
}

void BrowseTest::place(uint64_t base, std::vector<uint8_t> bytes) {
    address_space().sections.append(new TestBytes(base, std::move(bytes)));
}

void BrowseTest::place_text(uint64_t base, const std::string& text) {
    place(base, std::vector<uint8_t>(text.begin(), text.end()));
}

Defn* BrowseTest::def(const char* name) {
    Defn* d = find_def(name);
    EXPECT_NE(d, nullptr) << name;
    return d;
}

Field* BrowseTest::field(const char* d, const char* name) {
    Defn* found = def(d);
    Field* f = found ? find_field(found, name) : nullptr;
    EXPECT_NE(f, nullptr) << name;
    return f;
}

std::vector<std::string> BrowseTest::texts(const Panel& panel) {
    std::vector<std::string> out;
    for (Line* line : panel.lines) out.emplace_back(line->text().c_str());
    return out;
}

std::vector<uint8_t> le32(uint32_t v) {
    // The lowest byte comes first: 0x108 gives 8, 1, 0, 0.
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}
