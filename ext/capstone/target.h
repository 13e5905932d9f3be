#pragma once
// The instruction set a user picks with option words: architecture, mode,
// byte order and syntax, turned into what Capstone opens a handle with.

#include <capstone/capstone.h>

#include <string>

struct Target {
    cs_arch arch = CS_ARCH_X86;
    cs_mode mode = CS_MODE_64;
    bool big_endian = false;
    bool att_syntax = false;

    cs_mode full_mode() const;
    // The longest instruction of the set, the most bytes one decode reads.
    unsigned max_length() const;
};

// Applies words such as "arch=arm mode=thumb syntax=att endian=big" to
// `target`. An architecture word resets mode and byte order to that
// architecture's defaults before the later words apply. On failure
// `target` is unchanged and `message` names the word at fault.
bool apply_target_words(const char* text, Target& target, std::string& message);
