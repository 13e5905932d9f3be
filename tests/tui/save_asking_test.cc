#include "screen_fixture.h"

#include "mem/address_space.h"
#include "mem/mem_section.h"
#include "tui/save_asking.h"

#include <stdexcept>
#include <string>

namespace {
// A section that is modified until saved, and whose save may fail.
class ChangedSection final : public MemSection {
  public:
    ChangedSection(std::string name, bool modified, bool save_fails = false)
        : name_(std::move(name)), modified_(modified), save_fails_(save_fails) {}
    const char* error_message() const override { return nullptr; }
    const char* name() const override { return name_.c_str(); }
    void refresh() override {}
    bool read_byte(uint64_t, uint8_t&) override { return false; }
    bool write_byte(uint64_t, uint8_t) override { return false; }
    bool is_modified() const override { return modified_; }
    bool save() override {
        ++saves;
        if (save_fails_) return false;
        modified_ = false;
        return true;
    }
    bool set_options(const char*, SharedStr&) override { return false; }
    int saves = 0;

  private:
    std::string name_;
    bool modified_;
    bool save_fails_;
};

class SaveAskingTest : public ScreenTest {
  protected:
    void TearDown() override {
        address_space().destroy_all();
        ScreenTest::TearDown();
    }
    ChangedSection& add(std::string name, bool modified, bool save_fails = false) {
        auto* section = new ChangedSection(std::move(name), modified, save_fails);
        address_space().sections.append(section);
        return *section;
    }
};
} // namespace

TEST_F(SaveAskingTest, NothingModifiedAsksNothing) {
    start();
    add("a.bin", false);
    add("b.bin", false);
    EXPECT_EQ(save_all_asking(), 1);
    EXPECT_EQ(trimmed(2), "no unsaved changes to memory sections");
}

TEST_F(SaveAskingTest, YesSavesAndNoLeavesTheChanges) {
    start();
    ChangedSection& a = add("a.bin", true);
    ChangedSection& b = add("b.bin", true);
    term->input.type("\rn\r");
    EXPECT_EQ(save_all_asking(), 1);
    EXPECT_EQ(a.saves, 1);
    EXPECT_FALSE(a.is_modified());
    EXPECT_EQ(b.saves, 0);
    EXPECT_TRUE(b.is_modified());
    EXPECT_EQ(trimmed(2), "no unsaved changes to memory sections");
}

TEST_F(SaveAskingTest, EscStopsBeforeLaterSections) {
    start();
    add("a.bin", true);
    ChangedSection& b = add("b.bin", true);
    term->input.type("\x1b");
    term->input.pause(1500);
    EXPECT_EQ(save_all_asking(), 0);
    EXPECT_EQ(trimmed(2), "aborted");
    EXPECT_EQ(b.saves, 0);
    EXPECT_EQ(term->input.bytes_left(), 0u);
}

TEST_F(SaveAskingTest, AFailedSaveNamesTheWholeSection) {
    start(40, 10);
    std::string name = "/a/rather/long/path/to/the/image.bin";
    ChangedSection& a = add(name, true, true);
    add("b.bin", true);
    term->input.type("\r");
    EXPECT_EQ(save_all_asking(), 0);
    EXPECT_EQ(a.saves, 1);
    EXPECT_EQ(trimmed(2), "can't save " + name.substr(0, 29));
    // The later section is not asked: the script would run dry.
    EXPECT_TRUE(address_space().sections.tail()->is_modified());
}

TEST_F(SaveAskingTest, TheQuestionCutsTheName) {
    start(40, 10);
    ChangedSection& a = add("/a/rather/long/path/to/the/image.bin", true);
    EXPECT_THROW(save_section_asking(a), std::runtime_error);
    EXPECT_EQ(trimmed(2), "save changes to /a/rather/long/p: yes no");
}
