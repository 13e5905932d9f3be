#pragma once
// What the command line says, gathered before anything is loaded. It lives
// only until the screen or the print-out has finished.

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int session_count = 10;
inline constexpr std::size_t max_include_paths = 20;
inline constexpr std::size_t max_defines = 20;

struct SessionStart {
    std::string def_name = "main";
    std::string field_name; // empty: none
    std::string address_text = "0";
};

struct StartupState {
    std::string inifile;
    std::vector<std::string> include_paths;
    std::vector<std::string> defines;
    std::string symbol_format = "arm";
    bool have_disassembler = false;
    std::string disassembler;
    uint32_t session_mask = 0x3ff; // sessions that -d, -a and -f apply to
    uint32_t print_mask = 0x001;   // sessions that the next -p selects
    bool print_mode = false;
    uint32_t print_selection = 0;
    int32_t width = 0;
    int32_t height = 0;
    SessionStart sessions[session_count];
    std::vector<std::string> memory_arguments;
};

// Reads the options of argv into the state and Settings, evaluating
// expressions and loading symbol tables as they are met; the remaining
// arguments become memory arguments. Bad options end the process.
void read_options(int argc, char** argv, StartupState& state);
