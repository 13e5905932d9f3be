// zvcapstone.so: zv's disassembler entry points over Capstone. One line per
// instruction, mnemonic and operands, with referenced addresses written as
// symbol+offset where zv knows a symbol.
#include "decoder.h"
#include "references.h"
#include "sym/dis_ext_abi.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

ZvdisRead64 read_byte = nullptr;
ZvdisSymbol64 find_symbol = nullptr;
Decoder decoder;
// Holds the text that a failed options call points zv at.
std::string options_message;

// "name" or "name+0x1a" for an address, empty when no symbol covers it.
std::string symbol_text(uint64_t address) {
    if (!find_symbol) return {};
    char name[zvdis_name_size];
    uint64_t offset = 0;
    if (!find_symbol(address, name, &offset)) return {};
    name[zvdis_name_size - 1] = '\0';
    std::string text = name;
    if (offset) {
        char hex[24];
        std::snprintf(hex, sizeof hex, "+0x%" PRIx64, offset);
        text += hex;
    }
    return text;
}

// Writes the target's hexadecimal spelling in the operands as its symbol,
// or adds the symbol after the operands when the operands do not spell it.
void mark_reference(std::string& operands, uint64_t address) {
    std::string symbol = symbol_text(address);
    if (symbol.empty()) return;
    char hex[24];
    std::snprintf(hex, sizeof hex, "0x%" PRIx64, address);
    auto at = operands.find(hex);
    std::size_t hex_length = std::strlen(hex);
    // A longer number that merely starts with the same digits is not it.
    while (at != std::string::npos && at + hex_length < operands.size() &&
           std::isxdigit(static_cast<unsigned char>(operands[at + hex_length])))
        at = operands.find(hex, at + 1);
    if (at != std::string::npos)
        operands.replace(at, hex_length, symbol);
    else
        operands += " <" + symbol + ">";
}

void write_text(char* text, const Target& target, const cs_insn& insn) {
    std::string line = insn.mnemonic;
    if (insn.op_str[0]) {
        std::string operands = insn.op_str;
        if (auto code = code_target(target, insn))
            mark_reference(operands, *code);
        else if (auto data = data_target(target, insn))
            mark_reference(operands, *data);
        line += ' ';
        line += operands;
    }
    std::size_t n = std::min<std::size_t>(line.size(), zvdis_text_max);
    std::memcpy(text, line.data(), n);
    text[n] = '\0';
}

} // namespace

extern "C" {

void zvdis_init_64(ZvdisRead64 read, ZvdisSymbol64 symbol, void*) {
    read_byte = read;
    find_symbol = symbol;
    std::string message;
    decoder.open(Target{}, message);
}

int zvdis_disassemble_64(uint64_t address, uint64_t* length, char* text) {
    switch (decoder.decode(address, read_byte)) {
    case Decoder::Result::unreadable:
        return 0;
    case Decoder::Result::undecodable:
        *length = 0;
        std::snprintf(text, zvdis_text_max + 1, "(bad)");
        return 1;
    case Decoder::Result::decoded:
        break;
    }
    const cs_insn& insn = decoder.instruction();
    *length = insn.size;
    write_text(text, decoder.target(), insn);
    return 1;
}

int zvdis_ref_code_64(uint64_t address, uint64_t* target) {
    if (decoder.decode(address, read_byte) != Decoder::Result::decoded) return 0;
    auto found = code_target(decoder.target(), decoder.instruction());
    if (!found) return 0;
    *target = *found;
    return 1;
}

int zvdis_ref_data_64(uint64_t address, uint64_t* target) {
    if (decoder.decode(address, read_byte) != Decoder::Result::decoded) return 0;
    auto found = data_target(decoder.target(), decoder.instruction());
    if (!found) return 0;
    *target = *found;
    return 1;
}

int zvdis_options(const char* text, const char** message) {
    Target next = decoder.target();
    if (!apply_target_words(text, next, options_message) || !decoder.open(next, options_message)) {
        if (message) *message = options_message.c_str();
        return 0;
    }
    return 1;
}

void zvdis_term() {
    decoder.close();
    read_byte = nullptr;
    find_symbol = nullptr;
}

} // extern "C"
