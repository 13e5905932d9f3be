// A disassembler with the 32-bit pair only: every instruction is two bytes
// and reads as the address it was given.
#include "sym/dis_ext_abi.h"

#include <cstdio>

extern "C" {

void zvdis_init(ZvdisRead32, ZvdisSymbol32, void*) {}

int zvdis_disassemble(uint32_t address, uint32_t* length, char* text) {
    std::snprintf(text, zvdis_text_max + 1, "dis32 %08x", unsigned(address));
    *length = 2;
    return 1;
}

} // extern "C"
