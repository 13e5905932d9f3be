#pragma once
// One Capstone handle for the chosen target and the last instruction it
// decoded, which the text and the reference queries of a line share.

#include "target.h"

#include <capstone/capstone.h>

#include <cstdint>
#include <string>

// Reads one byte of zv's address space; false where nothing answers.
using ByteReader = int (*)(uint64_t address, uint8_t* byte);

class Decoder {
  public:
    enum class Result { decoded, undecodable, unreadable };

    Decoder() = default;
    Decoder(const Decoder&) = delete;
    Decoder& operator=(const Decoder&) = delete;
    ~Decoder() { close(); }

    // Opens a handle for `target`; on failure the earlier handle stays.
    bool open(const Target& target, std::string& message);
    void close();
    const Target& target() const { return target_; }

    // Decodes the instruction at `address` from bytes fetched through
    // `read`, stopping at the first byte that cannot be fetched. Bytes that
    // were fetched but do not decode are undecodable only when the full
    // window was read; a shorter window may lack the rest of the instruction.
    Result decode(uint64_t address, ByteReader read);
    const cs_insn& instruction() const { return *insn_; }

  private:
    Target target_;
    csh handle_ = 0;
    cs_insn* insn_ = nullptr;
    // The bytes the last decode saw, so that a repeat at the same address
    // over unchanged memory reuses the instruction.
    bool cached_ = false;
    Result cached_result_ = Result::unreadable;
    uint64_t cached_address_ = 0;
    unsigned cached_count_ = 0;
    uint8_t cached_bytes_[32] = {};
};
