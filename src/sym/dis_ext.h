#pragma once
// The disassembler extension: a library zv<name>.so loaded with -C that
// turns the bytes at an address into one line of text. It reads memory
// through the ReadByteFn its user installs and asks the process-wide
// SymTable for symbols; the 64-bit entry points win wherever present.

#include "base/shared_str.h"
#include "host/host_library.h"
#include "sym/dis_ext_abi.h"

#include <cstdint>

// One byte of the address space, masked and mapped as every read is.
using ReadByteFn = bool (*)(uint64_t address, uint8_t* out);

class DisExt {
  public:
    SharedStr message; // why loading failed; empty when usable
    Library library;
    ZvdisInit32 init = nullptr;
    ZvdisDisassemble32 disassemble_32 = nullptr;
    ZvdisReference32 ref_code = nullptr;
    ZvdisReference32 ref_data = nullptr;
    ZvdisInit64 init_64 = nullptr;
    ZvdisDisassemble64 disassemble_64 = nullptr;
    ZvdisReference64 ref_code_64 = nullptr;
    ZvdisReference64 ref_data_64 = nullptr;
    ZvdisOptions options = nullptr;
    ZvdisTerm term = nullptr;
    ReadByteFn read_byte = nullptr;

    // The instruction at `address`: its length (0: nothing decodes here) and
    // its text, at most zvdis_text_max characters, into `text`, which holds
    // zvdis_text_max + 1 bytes.
    [[nodiscard]] bool disassemble(uint64_t address, uint64_t& length, char* text);
    [[nodiscard]] bool code_reference(uint64_t address, uint64_t& target);
    [[nodiscard]] bool data_reference(uint64_t address, uint64_t& target);
    bool has_code_reference() const { return ref_code_64 || ref_code; }
    bool has_data_reference() const { return ref_data_64 || ref_data; }
    // false with "disassembler does not support options" when the library
    // has no options entry point, else with the library's message.
    [[nodiscard]] bool set_disassembler_options(const char* text, SharedStr& message);
};

// Loads zv<name>.so as the process-wide extension (releasing any earlier
// one) and calls its init. The result is never null: when its `message` is
// set, loading failed and the caller releases it.
DisExt* load_disassembler(const char* name, ReadByteFn read_byte);
// The usable process-wide extension; nullptr when none is loaded.
DisExt* dis_ext();
// Calls the library's term, when present, and closes it. Harmless when
// none is loaded; it also runs at exit, after fatal errors too.
void release_disassembler();
