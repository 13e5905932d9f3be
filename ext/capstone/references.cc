/*
 * Finds the address an instruction refers to from its Capstone detail, separately for branches and
 * for data. code_target decides whether the instruction is a branch, takes its last immediate and
 * cuts it to the address width. data_target picks a routine by family, which looks for a
 * PC-relative, literal or absolute operand. The helpers read insn.detail unchecked, so both entry
 * functions turn away a null detail first.
 */
#include "references.h"

#include <cstring>

namespace {

bool in_group(const cs_insn& insn, uint8_t group) {
    const cs_detail* d = insn.detail;
    for (uint8_t i = 0; i < d->groups_count; ++i)
        if (d->groups[i] == group) return true;
    return false;
}

// Capstone 4 leaves out the branch groups of many MIPS, PowerPC, SPARC and
// SystemZ branches (jal, call, every PowerPC b*, jne), so there the
// mnemonic decides.
bool is_branch(const Target& t, const cs_insn& insn) {
    // For x86, ARM, ARM64 and M68K the groups alone decide, as those families reach the default
    // case below.
    if (in_group(insn, CS_GRP_JUMP) || in_group(insn, CS_GRP_CALL)) return true;
    const char* m = insn.mnemonic;
    switch (t.arch) {
    case CS_ARCH_MIPS:
        // "break" is a trap that would otherwise pass the test for a leading b.
        return (m[0] == 'b' && std::strcmp(m, "break") != 0) || m[0] == 'j';
    case CS_ARCH_PPC:
        return m[0] == 'b';
    case CS_ARCH_SPARC:
        // The fb and cb prefixes are the floating-point and coprocessor branches.
        return m[0] == 'b' || std::strcmp(m, "call") == 0 || (m[0] == 'f' && m[1] == 'b') ||
               (m[0] == 'c' && m[1] == 'b');
    case CS_ARCH_SYSZ:
        // j*, br* and the compare-and-branch family (crj, cgij, clrj, ...).
        return std::strchr(m, 'j') != nullptr || (m[0] == 'b' && m[1] == 'r');
    default:
        return false;
    }
}

// Keeps the bits that an address of the target can have, so sums wrap as they do there: in 16-bit
// x86 code 0x10005 becomes 0x5.
uint64_t address_mask(const Target& t) {
    if (t.arch == CS_ARCH_X86 && t.mode == CS_MODE_16) return 0xffff;
    if (t.arch == CS_ARCH_X86 && t.mode == CS_MODE_32) return 0xffffffff;
    if (t.arch == CS_ARCH_ARM || t.arch == CS_ARCH_M68K || t.arch == CS_ARCH_SPARC)
        return 0xffffffff;
    // CS_MODE_MIPS64 has the same value as CS_MODE_64, so one test serves both families.
    if ((t.arch == CS_ARCH_MIPS || t.arch == CS_ARCH_PPC) && !(t.mode & CS_MODE_64))
        return 0xffffffff;
    return ~uint64_t(0);
}

// The last immediate operand, which is where every family puts the
// already-resolved target of a direct branch.
std::optional<int64_t> last_immediate(const Target& t, const cs_insn& insn) {
    const cs_detail* d = insn.detail;
    // Later immediates overwrite earlier ones, so a SystemZ cgij, which holds a compare value
    // before its target, yields the target. It stays empty for a jump through a register.
    std::optional<int64_t> imm;
    switch (t.arch) {
    case CS_ARCH_X86:
        for (uint8_t i = 0; i < d->x86.op_count; ++i)
            if (d->x86.operands[i].type == X86_OP_IMM) imm = d->x86.operands[i].imm;
        break;
    // Going through uint32_t keeps a target such as 0x80001000 from being sign-extended to 64
    // bits.
    case CS_ARCH_ARM:
        for (uint8_t i = 0; i < d->arm.op_count; ++i)
            if (d->arm.operands[i].type == ARM_OP_IMM) imm = uint32_t(d->arm.operands[i].imm);
        break;
    case CS_ARCH_ARM64:
        for (uint8_t i = 0; i < d->arm64.op_count; ++i)
            if (d->arm64.operands[i].type == ARM64_OP_IMM) imm = d->arm64.operands[i].imm;
        break;
    case CS_ARCH_MIPS:
        for (uint8_t i = 0; i < d->mips.op_count; ++i)
            if (d->mips.operands[i].type == MIPS_OP_IMM) imm = d->mips.operands[i].imm;
        break;
    case CS_ARCH_PPC:
        for (uint8_t i = 0; i < d->ppc.op_count; ++i)
            if (d->ppc.operands[i].type == PPC_OP_IMM) imm = d->ppc.operands[i].imm;
        break;
    case CS_ARCH_SPARC:
        for (uint8_t i = 0; i < d->sparc.op_count; ++i)
            if (d->sparc.operands[i].type == SPARC_OP_IMM) imm = d->sparc.operands[i].imm;
        break;
    case CS_ARCH_SYSZ:
        for (uint8_t i = 0; i < d->sysz.op_count; ++i)
            if (d->sysz.operands[i].type == SYSZ_OP_IMM) imm = d->sysz.operands[i].imm;
        break;
    // A branch at 0x1000 with displacement 0x10 goes to 0x1000 + 2 + 0x10 = 0x1012.
    case CS_ARCH_M68K:
        // Branch displacements count from the word after the opcode.
        for (uint8_t i = 0; i < d->m68k.op_count; ++i)
            if (d->m68k.operands[i].type == M68K_OP_BR_DISP)
                imm = int64_t(insn.address + 2) + d->m68k.operands[i].br_disp.disp;
        break;
    default:
        break;
    }
    return imm;
}

std::optional<uint64_t> x86_memory(const Target& t, const cs_insn& insn) {
    const cs_x86& x = insn.detail->x86;
    for (uint8_t i = 0; i < x.op_count; ++i) {
        const cs_x86_op& op = x.operands[i];
        if (op.type != X86_OP_MEM) continue;
        // The displacement counts from the end of the instruction: 7 bytes at 0x1000 with
        // displacement 0x20 refer to 0x1027. A negative one works too, because the unsigned sum
        // wraps.
        if (op.mem.base == X86_REG_RIP || op.mem.base == X86_REG_EIP)
            return (insn.address + insn.size + uint64_t(op.mem.disp)) & address_mask(t);
        // fs: and gs: bases make the displacement thread-relative, not absolute.
        if (op.mem.base == X86_REG_INVALID && op.mem.index == X86_REG_INVALID &&
            op.mem.segment != X86_REG_FS && op.mem.segment != X86_REG_GS && t.mode != CS_MODE_16)
            return uint64_t(op.mem.disp) & address_mask(t);
    }
    return std::nullopt;
}

std::optional<uint64_t> arm_memory(const Target& t, const cs_insn& insn) {
    const cs_arm& a = insn.detail->arm;
    for (uint8_t i = 0; i < a.op_count; ++i) {
        const cs_arm_op& op = a.operands[i];
        // With another base or an index register the address depends on register contents, which
        // are not known here.
        if (op.type != ARM_OP_MEM || op.mem.base != ARM_REG_PC || op.mem.index != ARM_REG_INVALID)
            continue;
        // The PC reads two instructions ahead, word-aligned in Thumb.
        uint64_t pc =
            (t.mode & CS_MODE_THUMB) ? (insn.address + 4) & ~uint64_t(3) : insn.address + 8;
        // A Thumb load at 0x1002 with displacement 8 sees the PC as 0x1006 aligned down to 0x1004,
        // which gives 0x100c.
        return (pc + int64_t(op.mem.disp)) & 0xffffffff;
    }
    return std::nullopt;
}

std::optional<uint64_t> arm64_memory(const cs_insn& insn) {
    // Filtering by instruction is needed because a plain "mov x0, #16" also has a register and an
    // immediate, but that immediate is no address. For adrp the result is the address of a page.
    switch (insn.id) {
    case ARM64_INS_ADR:
    case ARM64_INS_ADRP:
    case ARM64_INS_LDR:
    case ARM64_INS_LDRSW:
    case ARM64_INS_PRFM:
        break;
    default:
        return std::nullopt;
    }
    const cs_arm64& a = insn.detail->arm64;
    // A literal load has a register and the resolved address, no memory operand.
    if (a.op_count == 2 && a.operands[1].type == ARM64_OP_IMM) return uint64_t(a.operands[1].imm);
    return std::nullopt;
}

} // namespace

// An x86 jump through [rip+disp] is a branch without an immediate, so this is empty and
// data_target gives the address of the memory slot instead.
std::optional<uint64_t> code_target(const Target& target, const cs_insn& insn) {
    if (!insn.detail || !is_branch(target, insn)) return std::nullopt;
    auto imm = last_immediate(target, insn);
    if (!imm) return std::nullopt;
    return uint64_t(*imm) & address_mask(target);
}

std::optional<uint64_t> data_target(const Target& target, const cs_insn& insn) {
    if (!insn.detail) return std::nullopt;
    switch (target.arch) {
    case CS_ARCH_X86:
        return x86_memory(target, insn);
    case CS_ARCH_ARM:
        return arm_memory(target, insn);
    case CS_ARCH_ARM64:
        return arm64_memory(insn);
    default:
        return std::nullopt;
    }
}
