#pragma once
// Lines driven by keys on an in-memory screen: prompts read typed bytes,
// messages are read from the status line, panels that keys open are kept
// in `opened`, and edits go to real files under TMPDIR.

#include "browse_fixture.h"

#include "base/hooks.h"
#include "browse/panel_data.h"
#include "browse/panel_opening.h"
#include "mem/mem_section_file.h"
#include "support/temp_path.h"
#include "tui/byte_range_commands.h"
#include "tui/memory_backend.h"
#include "tui/panel_makers.h"
#include "tui/screen.h"

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

class KeysTest : public BrowseTest {
  protected:
    void SetUp() override {
        BrowseTest::SetUp();
        term = std::make_unique<MemoryBackend>(100, 24);
        install_backend(term.get());
        ASSERT_TRUE(screen_start(0, 0));
        hooks().push_panel = [](Panel* p) { opened().emplace_back(p); };
        install_panel_makers();
    }
    void TearDown() override {
        opened().clear();
        hooks().push_panel = nullptr;
        panel_makers() = PanelMakers{};
        release_memory_clipboard();
        screen_stop();
        install_backend(nullptr);
        for (const std::string& path : files_) ::unlink(path.c_str());
        BrowseTest::TearDown();
    }

    static std::vector<std::unique_ptr<Panel>>& opened() {
        static std::vector<std::unique_ptr<Panel>> panels;
        return panels;
    }
    // The last panel opened, as its class; nullptr when none or another.
    template <class P> static P* last_opened() {
        return opened().empty() ? nullptr : dynamic_cast<P*>(opened().back().get());
    }

    // Types the keys; Esc is followed by the pause that makes it a key.
    void type(const std::string& typed) {
        for (char c : typed) {
            term->input.type(std::string(1, c));
            if (c == '\x1b') term->input.pause(1500);
        }
    }
    std::string status() const {
        std::string text = term->row_text(2);
        return text.erase(text.find_last_not_of(' ') + 1);
    }

    // A real file of `bytes` at `base`, ahead of every other section.
    MemSectionFile& place_file(uint64_t base, const std::vector<uint8_t>& bytes) {
        std::vector<char> name = temp_template("zvkeys");
        int fd = ::mkstemp(name.data());
        EXPECT_GE(fd, 0);
        EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        ::close(fd);
        files_.emplace_back(name.data());
        auto* section = new MemSectionFile(name.data(), base);
        EXPECT_EQ(section->error_message(), nullptr);
        address_space().sections.append(section);
        return *section;
    }
    static std::vector<uint8_t> file_bytes(const SharedStr& path) {
        std::ifstream in(path.c_str(), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }

    std::unique_ptr<MemoryBackend> term;

  private:
    std::vector<std::string> files_;
};
