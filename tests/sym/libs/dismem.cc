// A disassembler that reads memory and asks for symbols through zv's
// callbacks. An instruction is a length byte n and n - 1 more bytes; it
// reads as "db" with the bytes and <symbol+offset> of its address. Length
// 0 decodes nothing; 0xff gives a text longer than the contract allows.
// Only the 64-bit pair is given, with the 32-bit code reference.
#include "sym/dis_ext_abi.h"

#include <cstdio>
#include <cstring>

namespace {
ZvdisRead64 read_byte = nullptr;
ZvdisSymbol64 find_symbol = nullptr;
} // namespace

extern "C" {

void zvdis_init_64(ZvdisRead64 read, ZvdisSymbol64 symbol, void*) {
    read_byte = read;
    find_symbol = symbol;
}

int zvdis_disassemble_64(uint64_t address, uint64_t* length, char* text) {
    uint8_t n = 0;
    if (!read_byte(address, &n)) return 0;
    if (n == 0xff) {
        std::memset(text, 'x', 300);
        text[300] = '\0';
        *length = 1;
        return 1;
    }
    // Within the contract's zvdis_text_max characters, however long the
    // instruction or the symbol name.
    std::size_t room = zvdis_text_max + 1;
    std::size_t used = 0;
    auto put = [&](const char* format, auto... values) {
        if (used < room) {
            int wrote = std::snprintf(text + used, room - used, format, values...);
            if (wrote > 0) used += std::size_t(wrote);
        }
    };
    put("%s", "db");
    for (uint64_t i = 1; i < n; ++i) {
        uint8_t b = 0;
        if (!read_byte(address + i, &b)) return 0;
        put(" %02x", unsigned(b));
    }
    char name[zvdis_name_size];
    uint64_t offset = 0;
    if (find_symbol(address, name, &offset))
        put(" <%s+0x%llx>", name, static_cast<unsigned long long>(offset));
    else
        put(" <none>");
    *length = n;
    return 1;
}

int zvdis_ref_code(uint32_t address, uint32_t* target) {
    *target = address + 0x10;
    return 1;
}

} // extern "C"
