// One initialisation file per input, parsed from empty tables; the parse
// may fail but must never crash, hang or read out of bounds.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "defs/parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    reset_def_tables();
    std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
    std::ostringstream messages;
    {
        Parser parser(in, messages, "fuzz.ini");
        (void)parser.parse_file();
    }
    // Expressions typed later read the macros and constants the file left.
    {
        Parser parser{std::string_view(reinterpret_cast<const char*>(data), size)};
        (void)parser.parse_file();
    }
    return 0;
}
