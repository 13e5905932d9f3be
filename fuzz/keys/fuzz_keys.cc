// Bytes typed as a terminal sends them, with pauses: 0xfe followed by n is a
// pause of 8n milliseconds (past the one-second limit from n = 126). Every
// key decoded has a name, and the decoder never reads past the script.
#include "tui/key_codes.h"
#include "tui/key_decoder.h"
#include "tui/scripted_input.h"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    ScriptedInput input;
    std::size_t typed = 0;
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0xfe && i + 1 < size) {
            input.pause(8 * data[++i]);
            continue;
        }
        input.type(std::string_view(reinterpret_cast<const char*>(data + i), 1));
        ++typed;
    }
    KeyDecoder decoder(input, input);
    std::size_t keys = 0;
    try {
        for (;;) {
            int key = decoder.next_key();
            if (key_name(key).empty()) std::abort();
            // Every key takes at least one byte.
            if (++keys > typed) std::abort();
        }
    } catch (const std::runtime_error&) {
        // The script is used up.
    }
    return 0;
}
