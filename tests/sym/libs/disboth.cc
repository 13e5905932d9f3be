// A disassembler with both families and every optional entry point; its
// texts tell which family answered and which init ran.
#include "sym/dis_ext_abi.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
// zvdis_disassemble_64 prints both counters, so a text with init32=0 init64=1 shows that the
// 64-bit init ran once and the 32-bit one not at all.
int init_32_calls = 0;
int init_64_calls = 0;
void* context_seen = nullptr;
} // namespace

extern "C" {

void zvdis_init(ZvdisRead32, ZvdisSymbol32, void* context) {
    ++init_32_calls;
    context_seen = context;
}

void zvdis_init_64(ZvdisRead64, ZvdisSymbol64, void* context) {
    ++init_64_calls;
    context_seen = context;
}

int zvdis_disassemble(uint32_t address, uint32_t* length, char* text) {
    std::snprintf(text, zvdis_text_max + 1, "both32 %x", unsigned(address));
    *length = 4;
    return 1;
}

int zvdis_disassemble_64(uint64_t address, uint64_t* length, char* text) {
    // The size of zvdis_text_max + 1 leaves room for the NUL, and a longer text would be cut. The
    // comparison with nullptr prints as 1 or 0.
    std::snprintf(text, zvdis_text_max + 1, "both64 %llx init32=%d init64=%d context=%d",
                  static_cast<unsigned long long>(address), init_32_calls, init_64_calls,
                  context_seen != nullptr);
    *length = 8;
    return 1;
}

// The 32-bit references answer a fixed 32, while the 64-bit ones add to the address: 0x100000000
// gives 0x100000100 for code and 0x100000200 for data. The target alone therefore tells which
// family was asked.
int zvdis_ref_code(uint32_t, uint32_t* target) {
    *target = 32;
    return 1;
}
int zvdis_ref_code_64(uint64_t address, uint64_t* target) {
    *target = address + 0x100;
    return 1;
}
int zvdis_ref_data(uint32_t, uint32_t* target) {
    *target = 32;
    return 1;
}
int zvdis_ref_data_64(uint64_t address, uint64_t* target) {
    *target = address + 0x200;
    return 1;
}

int zvdis_options(const char* text, const char** message) {
    if (std::strcmp(text, "ok") == 0) return 1;
    // For "silent" *message stays as the caller set it, which lets a test see what is reported
    // when a refusal comes without a reason.
    if (std::strcmp(text, "silent") != 0) *message = "unknown option";
    return 0;
}

// With ZVDIS_TRACE set, term leaves a line in that file ("stderr": there).
void zvdis_term() {
    const char* trace = std::getenv("ZVDIS_TRACE");
    if (!trace) return;
    if (std::strcmp(trace, "stderr") == 0) {
        std::fputs("zvdisboth term\n", stderr);
        return;
    }
    // Append mode keeps earlier lines, so a second term call would show up as a second line.
    if (std::FILE* f = std::fopen(trace, "a")) {
        std::fputs("zvdisboth term\n", f);
        std::fclose(f);
    }
}

} // extern "C"
