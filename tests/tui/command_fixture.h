#pragma once
// A screen on an in-memory terminal with fresh definitions, memory and
// command state: the commands on data are driven by typed keys and read
// back from the status line, the address space and files under TMPDIR.

#include "screen_fixture.h"

#include "defs/model_tables.h"
#include "defs/parser.h"
#include "mem/address_space.h"
#include "mem/mem_section_file.h"
#include "support/temp_path.h"
#include "tui/byte_range_commands.h"
#include "tui/panel_makers.h"
#include "tui/show_as.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

// Bytes at [base, base + size): reads fail from `unreadable_from` on and
// writes are refused from `refused_from` on.
class GuardedBytes final : public MemSection {
  public:
    GuardedBytes(uint64_t base, std::vector<uint8_t> bytes, uint64_t unreadable_from,
                 uint64_t refused_from)
        : bytes(std::move(bytes)), base_(base), unreadable_from_(unreadable_from),
          refused_from_(refused_from) {}
    const char* error_message() const override { return nullptr; }
    const char* name() const override { return "guarded"; }
    void refresh() override {}
    bool read_byte(uint64_t address, uint8_t& byte) override {
        if (address - base_ >= bytes.size() || address >= unreadable_from_) return false;
        byte = bytes[address - base_];
        return true;
    }
    bool write_byte(uint64_t address, uint8_t byte) override {
        if (address - base_ >= bytes.size() || address >= refused_from_) return false;
        bytes[address - base_] = byte;
        modified = true;
        return true;
    }
    bool is_modified() const override { return modified; }
    bool save() override { return true; }
    bool set_options(const char*, SharedStr&) override { return false; }

    std::vector<uint8_t> bytes;
    bool modified = false;

  private:
    uint64_t base_, unreadable_from_, refused_from_;
};

class CommandTest : public ScreenTest {
  protected:
    void SetUp() override {
        ScreenTest::SetUp();
        reset();
        start();
    }
    void TearDown() override {
        for (const std::string& path : files_) ::unlink(path.c_str());
        reset();
        ScreenTest::TearDown();
    }
    static void reset() {
        address_space().destroy_all();
        reset_def_tables();
        release_memory_clipboard();
        remembered_show_as() = ShowAsForm::decimal;
        panel_makers() = PanelMakers{};
    }

    static void parse(const std::string& text) {
        Parser p{std::string_view(text)};
        ASSERT_TRUE(p.parse_file()) << p.messages();
    }
    // Types the keys; Esc is followed by the pause that makes it a key.
    void keys(const std::string& typed) {
        for (char c : typed) {
            term->input.type(std::string(1, c));
            if (c == '\x1b') term->input.pause(1500);
        }
    }
    std::string status() const { return trimmed(2); }

    // A new file under TMPDIR holding `bytes`, removed after the test.
    std::string make_file(const std::vector<uint8_t>& bytes) {
        std::vector<char> name = temp_template("zvcmd");
        int fd = ::mkstemp(name.data());
        EXPECT_GE(fd, 0);
        if (!bytes.empty()) {
            EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        }
        ::close(fd);
        files_.emplace_back(name.data());
        return files_.back();
    }
    // A name under TMPDIR for a file that does not exist yet.
    std::string fresh_name() {
        std::string path = make_file({});
        ::unlink(path.c_str());
        return path;
    }
    static std::vector<uint8_t> file_bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    // A real file of `bytes` placed at `base`.
    MemSectionFile& place_file(uint64_t base, const std::vector<uint8_t>& bytes) {
        auto* section = new MemSectionFile(make_file(bytes).c_str(), base);
        EXPECT_EQ(section->error_message(), nullptr);
        address_space().sections.append(section);
        return *section;
    }
    GuardedBytes& place_guarded(uint64_t base, std::vector<uint8_t> bytes,
                                uint64_t unreadable_from = ~uint64_t{0},
                                uint64_t refused_from = ~uint64_t{0}) {
        auto* section = new GuardedBytes(base, std::move(bytes), unreadable_from, refused_from);
        address_space().sections.append(section);
        return *section;
    }
    static std::vector<uint8_t> memory(uint64_t address, std::size_t n) {
        std::vector<uint8_t> out(n);
        out.resize(address_space().fetch_run(address, out.data(), n));
        return out;
    }

  private:
    std::vector<std::string> files_;
};
