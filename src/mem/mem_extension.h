#pragma once
// One loaded memory extension library (zv<name>.so) with the entry points
// found in it. All sections of one extension share one MemExt.

#include "base/list.h"
#include "base/shared_str.h"
#include "host/host_library.h"
#include "mem/zvmem_api.h"

#include <string>

inline constexpr const char* msg_cant_find_entrypoints =
    "can't find ZV memory extension entrypoints";

class MemExt final : public ListElement {
  public:
    // Loads the library and runs its zvmem_init and zvmem_memacc(_64); the
    // extension is usable exactly when message is nullptr afterwards.
    explicit MemExt(const char* name);
    // zvmem_term when found, then the library is closed.
    ~MemExt() override;
    MemExt(const MemExt&) = delete;
    MemExt& operator=(const MemExt&) = delete;

    const char* message = nullptr;
    Library library;
    zvmem_create_fn create = nullptr;
    zvmem_read_fn read = nullptr;
    zvmem_write_fn write = nullptr;
    zvmem_create_64_fn create_64 = nullptr;
    zvmem_read_64_fn read_64 = nullptr;
    zvmem_write_64_fn write_64 = nullptr;
    zvmem_refresh_fn refresh = nullptr;
    zvmem_flush_fn flush = nullptr;
    zvmem_options_fn options = nullptr;
    zvmem_delete_fn del = nullptr; // zvmem_delete
    zvmem_term_fn term = nullptr;
    SharedStr name;

  private:
    void load();
    std::string message_copy_; // the library's own message, kept past unloading
};

// The loaded extensions, in order of loading; they own their libraries.
ListOf<MemExt>& loaded_extensions();

// The loaded extension of exactly this name, else a newly loaded one
// appended to the list; nullptr with `message` set when loading fails.
MemExt* find_or_load_extension(const char* name, SharedStr& message);
