#pragma once
// The addresses an instruction refers to, read from Capstone's detail of a
// decoded instruction: direct branch and call targets, and PC-relative or
// absolute memory operands.

#include "target.h"

#include <capstone/capstone.h>

#include <cstdint>
#include <optional>

std::optional<uint64_t> code_target(const Target& target, const cs_insn& insn);
std::optional<uint64_t> data_target(const Target& target, const cs_insn& insn);
