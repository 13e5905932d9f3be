#pragma once
// A binary file held whole at a base address: mapped under a lease where it
// can be, else read into memory. It covers base to base + length - 1,
// wrapping past the top of the 64-bit space.

#include "mem/byte_buffer.h"
#include "mem/file_mapping.h"
#include "mem/mem_section.h"

inline constexpr uint64_t file_length_max = 0xEFFFFFFF;

inline constexpr const char* msg_cant_open_file = "can't open file";
inline constexpr const char* msg_file_too_big = "file is too big";
inline constexpr const char* msg_error_reading_file = "error reading file";
inline constexpr const char* msg_file_no_options = "files have no changeable options";

class MemSectionFile final : public MemSection {
  public:
    // Never fails outright: error_message() tells afterwards.
    MemSectionFile(const char* path, uint64_t base);

    const char* error_message() const override { return message; }
    const char* name() const override { return path.c_str(); }
    void refresh() override {}
    [[nodiscard]] bool read_byte(uint64_t address, uint8_t& byte) override;
    [[nodiscard]] bool write_byte(uint64_t address, uint8_t byte) override;
    bool is_modified() const override { return modified; }
    // Through a temporary file renamed over the original where it can,
    // else in place; on failure the section stays modified.
    [[nodiscard]] bool save() override;
    [[nodiscard]] bool set_options(const char* text, SharedStr& message) override;
    ByteSpan span_at(uint64_t address, uint64_t max) const override;
    uint64_t unanswered_run(uint64_t address, uint64_t max) const override;

    bool covers(uint64_t address) const { return address - base < length; }
    const uint8_t* bytes() const { return bytes_; }
    // The bytes were mapped from the file rather than read (a copy replaces
    // the file's pages when another process changes it).
    bool is_mapped() const { return mapping.holds(); }

    SharedStr path;
    uint64_t base;
    uint64_t length = 0;
    // The length + 1 bytes: a leased mapping of the file where one can be
    // had, else a copy read into `data`.
    FileMapping mapping;
    ByteBuffer data;
    const char* message = nullptr;
    bool modified = false;

  private:
    void load();
    uint8_t* bytes_ = nullptr;
};
