/*
 * Reads up to one instruction's worth of bytes through a callback, has Capstone decode them into
 * one reused instruction, and remembers the bytes and the outcome. A repeated decode still reads
 * the memory again; only the Capstone call is skipped when the bytes match. Until open has
 * succeeded, and after close, decode answers unreadable.
 */
#include "decoder.h"

#include <cstring>

bool Decoder::open(const Target& target, std::string& message) {
    csh handle = 0;
    if (cs_open(target.arch, target.full_mode(), &handle) != CS_ERR_OK) {
        message = "capstone does not support this architecture and mode";
        return false;
    }
    cs_option(handle, CS_OPT_DETAIL, CS_OPT_ON);
    if (target.arch == CS_ARCH_X86 && target.att_syntax &&
        cs_option(handle, CS_OPT_SYNTAX, CS_OPT_SYNTAX_ATT) != CS_ERR_OK) {
        cs_close(&handle);
        message = "capstone does not support syntax=att";
        return false;
    }
    cs_insn* insn = cs_malloc(handle);
    if (!insn) {
        cs_close(&handle);
        message = "out of memory";
        return false;
    }
    // Nothing after this point can fail, so the earlier handle can go. Closing also drops the
    // cached result, since the same bytes may decode differently for the new target.
    close();
    handle_ = handle;
    insn_ = insn;
    target_ = target;
    return true;
}

void Decoder::close() {
    if (insn_) cs_free(insn_, 1);
    insn_ = nullptr;
    if (handle_) cs_close(&handle_);
    handle_ = 0;
    cached_ = false;
}

Decoder::Result Decoder::decode(uint64_t address, ByteReader read) {
    if (!handle_ || !read) return Result::unreadable;
    uint8_t bytes[sizeof cached_bytes_];
    unsigned want = target_.max_length();
    unsigned count = 0;
    while (count < want && read(address + count, &bytes[count])) ++count;
    if (count == 0) return Result::unreadable;
    if (cached_ && cached_address_ == address && cached_count_ == count &&
        std::memcmp(cached_bytes_, bytes, count) == 0)
        return cached_result_;

    // cs_disasm_iter advances the pointer, size and address it is given, so it gets copies.
    const uint8_t* code = bytes;
    size_t size = count;
    uint64_t at = address;
    Result result = Result::decoded;
    if (!cs_disasm_iter(handle_, &code, &size, &at, insn_))
        result = count == want ? Result::undecodable : Result::unreadable;
    cached_ = true;
    cached_result_ = result;
    cached_address_ = address;
    cached_count_ = count;
    std::memcpy(cached_bytes_, bytes, count);
    return result;
}
