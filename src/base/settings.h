#pragma once
// The one process-wide record of addressing and display options. Start-up
// fills it from the command line; browser keys change it while zv runs, and
// every drawing pass reads it afresh.

#include <cstddef>
#include <cstdint>

enum IndexBase : uint32_t {
    index_ascii = 1,
    index_ebcdic = 2,
    index_binary = 4,
    index_octal = 8,
    index_decimal = 16,
    index_hex = 32,
};

struct RefreshInterval {
    const char* name;
    uint32_t period_ms;
};
inline constexpr RefreshInterval refresh_intervals[8] = {
    {"50ms", 50}, {"100ms", 100}, {"200ms", 200}, {"500ms", 500},
    {"1s", 1000}, {"2s", 2000},   {"5s", 5000},   {"10s", 10000},
};

inline constexpr std::size_t print_file_max = 200;

struct Settings {
    uint32_t address_bits = 32;
    uint64_t address_mask = 0xffffffffu;
    bool segoff_mapping = false;
    bool restricted = false;
    int colour_scheme = 0;
    bool show_addresses = false;
    bool show_offsets = false;
    bool show_lengths = false;
    bool show_indices = true;
    uint32_t index_base = index_hex;
    bool symbolic_addresses = false;
    bool lj_long_form = false;
    int start_detail = 0;
    bool show_map_bars = true;
    bool show_pointer_values = true;
    uint32_t max_lines = 4096;
    uint32_t max_depth = 8;
    bool ere_search = false;
    bool case_sensitive = true;
    bool keep_going = false;
    bool disasm_stop_on_symbol = true;
    uint64_t step_delta = 4;
    uint32_t refresh_interval = 4;
    char print_file[print_file_max + 1] = "zv.log";
    const char* program_path = "";      // not owned
    const char* inifile_path = nullptr; // not owned, may be absent

    // The mask always follows the bits.
    void set_address_bits(uint32_t bits);
    void set_print_file(const char* name);
};

// The single instance.
Settings& settings();

// The address mask for a number of bits (all ones for 64).
constexpr uint64_t mask_for_bits(uint32_t bits) {
    return bits >= 64 ? ~uint64_t{0} : (uint64_t{1} << bits) - 1;
}

// Hexadecimal digits of an address: address_bits / 4, rounded up.
inline uint32_t address_digits() {
    return (settings().address_bits + 3) / 4;
}
