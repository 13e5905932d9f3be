// Both inits with only the 32-bit disassemble: its text tells which init ran.
#include "sym/dis_ext_abi.h"

#include <cstdio>

namespace {
int init_32_calls = 0;
int init_64_calls = 0;
} // namespace

extern "C" {

void zvdis_init(ZvdisRead32, ZvdisSymbol32, void*) {
    ++init_32_calls;
}

void zvdis_init_64(ZvdisRead64, ZvdisSymbol64, void*) {
    ++init_64_calls;
}

int zvdis_disassemble(uint32_t address, uint32_t* length, char* text) {
    std::snprintf(text, zvdis_text_max + 1, "mix32 %x init32=%d init64=%d", unsigned(address),
                  init_32_calls, init_64_calls);
    *length = 1;
    return 1;
}

} // extern "C"
