#pragma once
// A memory section supplied by a memory extension library: every byte read
// and write goes to the library, which decides which addresses it answers.

#include "mem/mem_extension.h"
#include "mem/mem_section.h"

#include <string>

inline constexpr const char* msg_no_options_support =
    "extension providing memory section does not support options";

class MemSectionExt final : public MemSection {
  public:
    // Finds or loads the extension `ext_name` and asks it to create a
    // section from `args` at `address`; error_message() tells if it failed.
    MemSectionExt(const char* ext_name, const char* args, uint64_t address);
    // zvmem_delete for a usable section; nothing for a failed one.
    ~MemSectionExt() override;
    MemSectionExt(const MemSectionExt&) = delete;
    MemSectionExt& operator=(const MemSectionExt&) = delete;

    const char* error_message() const override { return message; }
    const char* name() const override { return name_.c_str(); }
    void refresh() override;
    [[nodiscard]] bool read_byte(uint64_t address, uint8_t& byte) override;
    [[nodiscard]] bool write_byte(uint64_t address, uint8_t byte) override;
    bool is_modified() const override;
    [[nodiscard]] bool save() override;
    [[nodiscard]] bool set_options(const char* text, SharedStr& message) override;

    MemExt* extension = nullptr; // not owned
    void* handle = nullptr;      // the library's own
    const char* message = nullptr;
    bool modified = false;

  private:
    SharedStr name_;             // "name!args"
    std::string message_buffer_; // copy of a loader's or the library's message
};
