// An incomplete pair: the 64-bit init with the 32-bit disassemble.
#include "sym/dis_ext_abi.h"

extern "C" {

void zvdis_init_64(ZvdisRead64, ZvdisSymbol64, void*) {}

int zvdis_disassemble(uint32_t, uint32_t* length, char* text) {
    text[0] = '\0';
    *length = 1;
    return 1;
}

int zvdis_ref_code_64(uint64_t, uint64_t*) {
    return 0;
}

} // extern "C"
