#pragma once
// The process-wide symbol table: every symbol of every -y file, looked up
// by name and by address (as symbol+offset within the display limit).

#include "base/shared_str.h"

#include <cstdint>
#include <cstdio>

// Names longer than this are cut; no line of a symbol file can hold more.
inline constexpr unsigned sym_name_max = 127;

// One symbol, bias included. Entries and their names are owned by the table.
struct SymEntry {
    uint64_t address;
    const char* name; // NUL-terminated, at most sym_name_max characters
};

class SymTable {
  public:
    SymTable() = default;
    SymTable(const SymTable&) = delete;
    SymTable& operator=(const SymTable&) = delete;
    ~SymTable();

    // Back to the state at start-up: no symbols, no display limit.
    void clear();

    // Adds the symbols of a file in the named format, each with `bias` added.
    // Fails when the file cannot be opened or read, the format is unknown or
    // memory runs out; symbols added before a failure stay. On failure
    // `message`, when given, reads "can't process <format> symbol file: <path>".
    [[nodiscard]] bool load_symbols(const char* path, const char* format, uint64_t bias,
                                    SharedStr* message = nullptr);
    // The same from an open stream, which stays open.
    [[nodiscard]] bool load_symbols(std::FILE* file, const char* format, uint64_t bias);
    // Appends one symbol (the name cut at sym_name_max); false when memory
    // runs out. Lookups sort what was added since.
    [[nodiscard]] bool add_symbol(uint64_t address, const char* name);
    [[nodiscard]] bool add_symbol(uint64_t address, const char* name, std::size_t length);

    // With duplicate names, the one that comes first in name order.
    [[nodiscard]] bool find_by_name(const char* name, uint64_t& address) const;
    // The symbol at or below `address` and the offset from it; fails below
    // every symbol and when the offset is above the display limit.
    [[nodiscard]] bool find_by_address(uint64_t address, const char*& name, uint64_t& offset) const;

    void set_display_limit(uint64_t limit) { display_limit_ = limit; }
    uint64_t display_limit() const { return display_limit_; }

    int32_t count() const { return count_; }
    // The entries in name order and in address order, 0 <= i < count().
    const SymEntry& by_name(int32_t i) const;
    const SymEntry& by_address(int32_t i) const;

    // An 8-byte name prefix whose unsigned order is the strcmp order of
    // names; sorting on it keeps most comparisons off the names themselves.
    struct NameKey {
        uint64_t key;
        SymEntry* entry;
    };
    struct AddressKey {
        uint64_t address;
        SymEntry* entry;
    };

  private:
    [[nodiscard]] bool grow();
    [[nodiscard]] SymEntry* new_entry(uint64_t address, const char* name, std::size_t length);
    void clean_up_noi();
    void sort() const;
    void index_names() const;
    // The first entry of that name in name order; count() when none.
    int32_t first_with_name(const char* name) const;

    struct Chunk;
    Chunk* chunks_ = nullptr; // entry storage, newest first
    NameKey* by_name_ = nullptr;
    AddressKey* by_address_ = nullptr;
    // Open addressing over the distinct names: 1 + their place in by_name_,
    // 0 for a free slot; a power of two of slots, at least twice capacity_,
    // allocated as the table grows so that building it needs no memory.
    uint32_t* name_index_ = nullptr;
    std::size_t name_slots_ = 0;
    int32_t count_ = 0;
    int32_t capacity_ = 0;
    uint64_t display_limit_ = ~uint64_t{0};
    mutable bool sorted_ = true;   // lookups sort symbols added since the last load
    mutable bool indexed_ = false; // built by the first lookup by name after a sort
};

// The single instance.
SymTable& sym_table();

// True for the format names that load_symbols knows.
bool is_sym_format(const char* format);
