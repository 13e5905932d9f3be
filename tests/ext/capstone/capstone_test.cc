// The extension through zv's loader: instruction texts and lengths,
// references and symbols, options, and bytes that do not decode or cannot
// be read.
#include "capstone_fixture.h"

namespace {

// The four instructions lie back to back, so each address is the previous one plus the length just
// checked: 0x401000 + 1 + 3 + 10 gives 0x40100e for the ret.
TEST_F(CapstoneTest, DefaultIsX86_64InIntelSyntax) {
    place(0x401000, {0x55, 0x48, 0x89, 0xe5, 0x48, 0xb8, 1, 2, 3, 4, 5, 6, 7, 8, 0xc3});
    uint64_t length = 0;
    EXPECT_EQ(text_at(0x401000, &length), "push rbp");
    EXPECT_EQ(length, 1u);
    EXPECT_EQ(text_at(0x401001, &length), "mov rbp, rsp");
    EXPECT_EQ(length, 3u);
    // The eight immediate bytes 1 to 8 are little-endian, so the last one becomes the top byte,
    // and its leading zero is not printed.
    EXPECT_EQ(text_at(0x401004, &length), "movabs rax, 0x807060504030201");
    EXPECT_EQ(length, 10u);
    EXPECT_EQ(text_at(0x40100e, &length), "ret");
    EXPECT_EQ(length, 1u);
}

TEST_F(CapstoneTest, ReferencesAreFoundAndNamedBySymbol) {
    // call +0x10; jmp qword ptr [rip + 0x20]; mov eax, [0x601040]; jne -2; nop
    place(0x401000, {0xe8, 0x10, 0,    0,    0,             // 401000 call 401015
                     0xff, 0x25, 0x20, 0,    0,    0,       // 401005 jmp [rip+0x20] -> 40102b
                     0x8b, 0x04, 0x25, 0x40, 0x10, 0x60, 0, // 40100b mov eax, [0x601040]
                     0x75, 0xfe,                            // 401012 jne 401012
                     0x90});
    uint64_t target = 0;
    // Displacements count from the end of the instruction: 0x401000 + 5 bytes + 0x10 = 0x401015.
    ASSERT_TRUE(dis->code_reference(0x401000, target));
    EXPECT_EQ(target, 0x401015u);
    EXPECT_FALSE(dis->data_reference(0x401000, target));
    EXPECT_FALSE(dis->code_reference(0x401005, target)); // indirect
    // The operand names the memory slot that holds the jump's destination, so it is a data
    // reference: 0x401005 + 6 bytes + 0x20 = 0x40102b.
    ASSERT_TRUE(dis->data_reference(0x401005, target));
    EXPECT_EQ(target, 0x40102bu);
    ASSERT_TRUE(dis->data_reference(0x40100b, target));
    EXPECT_EQ(target, 0x601040u);
    // The byte 0xfe is -2, counted from the next instruction at 0x401014, so the branch targets
    // itself.
    ASSERT_TRUE(dis->code_reference(0x401012, target));
    EXPECT_EQ(target, 0x401012u);
    EXPECT_FALSE(dis->code_reference(0x401014, target));
    EXPECT_FALSE(dis->data_reference(0x401014, target));

    // Without symbols the operands stay as Capstone writes them.
    EXPECT_EQ(text_at(0x401000), "call 0x401015");
    EXPECT_EQ(text_at(0x401012), "jne 0x401012");

    // The symbols come only now, because the texts above must be seen without them. Operands take
    // the nearest symbol at or below their address: 0x40102b is table + 0xb, 0x601040 is data +
    // 0x40 and 0x401012 is start + 0x12.
    ASSERT_TRUE(sym_table().add_symbol(0x401000, "start"));
    ASSERT_TRUE(sym_table().add_symbol(0x401015, "helper"));
    ASSERT_TRUE(sym_table().add_symbol(0x401020, "table"));
    ASSERT_TRUE(sym_table().add_symbol(0x601000, "data"));
    EXPECT_EQ(text_at(0x401000), "call helper");
    // A rip-relative operand keeps its own text and gets the symbol appended, whereas the absolute
    // address in the next check is replaced inside the brackets.
    EXPECT_EQ(text_at(0x401005), "jmp qword ptr [rip + 0x20] <table+0xb>");
    EXPECT_EQ(text_at(0x40100b), "mov eax, dword ptr [data+0x40]");
    EXPECT_EQ(text_at(0x401012), "jne start+0x12");
}

TEST_F(CapstoneTest, BytesThatDoNotDecodeOrCannotBeRead) {
    // 0x06 has no meaning in 64-bit code; a call whose displacement runs off
    // the end of memory cannot be fetched whole.
    place(0x1000, {0x06, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90, 0x90,
                   0x90, 0x90, 0x90, 0xe8, 0x00});
    // Starting from 99 shows that the zero below was really stored. Bytes without a meaning are a
    // successful answer with the text "(bad)" and length 0, unlike "(failed)", which stands for a
    // call that returned false.
    uint64_t length = 99;
    EXPECT_EQ(text_at(0x1000, &length), "(bad)");
    EXPECT_EQ(length, 0u);
    // The call at 0x1010 needs five bytes, but memory ends after two. The next two addresses lie
    // just below the block and far beyond it.
    EXPECT_EQ(text_at(0x1010), "(failed)");
    EXPECT_EQ(text_at(0x0fff), "(failed)");
    EXPECT_EQ(text_at(0x2000), "(failed)");
    // A short instruction right at the end of memory still decodes.
    EXPECT_EQ(text_at(0x100f, &length), "nop");
    EXPECT_EQ(length, 1u);
    uint64_t target = 0;
    // Neither undecodable nor unreadable bytes may yield a target.
    EXPECT_FALSE(dis->code_reference(0x1000, target));
    EXPECT_FALSE(dis->code_reference(0x1010, target));
}

TEST_F(CapstoneTest, AnEditedByteIsDecodedAfresh) {
    place(0x1000, {0x90, 0x90});
    EXPECT_EQ(text_at(0x1000), "nop");
    // The byte is changed behind the extension's back, without place or a reload, so a decoded
    // result kept from the first call would still say nop.
    test_memory().bytes[0] = 0xc3;
    EXPECT_EQ(text_at(0x1000), "ret");
}

// Each case decodes one instruction at 0x1000 and checks its text and length, which shows that the
// option words chose the intended instruction set, mode, byte order and syntax.
TEST_F(CapstoneTest, ArchitecturesAndModes) {
    const struct {
        const char* options;
        std::vector<uint8_t> bytes;
        const char* text;
        uint64_t length;
    } cases[] = {
        {"arch=x86 mode=32", {0x55}, "push ebp", 1},
        {"arch=x86 mode=16", {0x55}, "push bp", 1},
        {"syntax=att", {0x48, 0x89, 0xe5}, "movq %rsp, %rbp", 3},
        {"arch=x86 mode=32 syntax=att", {0x55}, "pushl %ebp", 1},
        {"arch=arm", {0x01, 0x00, 0xa0, 0xe3}, "mov r0, #1", 4},
        {"arch=arm endian=big", {0xe3, 0xa0, 0x00, 0x01}, "mov r0, #1", 4},
        {"arch=arm mode=thumb", {0x01, 0x20}, "movs r0, #1", 2},
        {"arch=thumb", {0x70, 0x47}, "bx lr", 2},
        {"arch=arm64", {0xc0, 0x03, 0x5f, 0xd6}, "ret", 4},
        {"arch=mips", {0x08, 0x00, 0xe0, 0x03}, "jr $ra", 4},
        {"arch=mips endian=big", {0x03, 0xe0, 0x00, 0x08}, "jr $ra", 4},
        {"arch=mips mode=64 endian=big", {0x67, 0xbd, 0xff, 0xf0}, "daddiu $sp, $sp, -0x10", 4},
        {"arch=mips mode=64 endian=little", {0xf0, 0xff, 0xbd, 0x67}, "daddiu $sp, $sp, -0x10", 4},
        {"arch=ppc", {0x4e, 0x80, 0x00, 0x20}, "blr", 4},
        {"arch=ppc mode=64", {0x60, 0x00, 0x00, 0x00}, "nop", 4},
        {"arch=ppc endian=little", {0x20, 0x00, 0x80, 0x4e}, "blr", 4},
        {"arch=sparc", {0x81, 0xc3, 0xe0, 0x08}, "retl", 4},
        {"arch=sparc mode=v9", {0x01, 0x00, 0x00, 0x00}, "nop", 4},
        {"arch=sysz", {0x07, 0xfe}, "br %r14", 2},
        {"arch=m68k", {0x4e, 0x75}, "rts", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        std::string message;
        // Every case starts from plain x86, since options persist between calls. The case that
        // gives only syntax=att needs this: it follows a mode=16 case yet expects 64-bit
        // registers, so arch=x86 has to bring the default mode back.
        ASSERT_TRUE(options("arch=x86", &message)) << message;
        ASSERT_TRUE(options(c.options, &message)) << message;
        place(0x1000, c.bytes);
        uint64_t length = 0;
        EXPECT_EQ(text_at(0x1000, &length), c.text);
        EXPECT_EQ(length, c.length);
    }
}

// The instruction is always placed at 0x1000, and each set counts its displacement from its own
// starting point and in its own unit. For the jal, the field 0x410 counts words, so the target is
// 0x410 * 4 = 0x1040.
TEST_F(CapstoneTest, BranchTargetsOnOtherArchitectures) {
    const struct {
        const char* options;
        std::vector<uint8_t> bytes;
        uint64_t target;
    } cases[] = {
        {"arch=arm", {0x02, 0x00, 0x00, 0xeb}, 0x1010},             // bl: pc + 8 + 2 * 4
        {"arch=arm mode=thumb", {0x00, 0xe0}, 0x1004},              // b: pc + 4
        {"arch=arm64", {0x04, 0x00, 0x00, 0x94}, 0x1010},           // bl + 4 * 4
        {"arch=mips endian=big", {0x0c, 0x00, 0x04, 0x10}, 0x1040}, // jal in the 256 MiB region
        {"arch=mips endian=big", {0x10, 0x85, 0x00, 0x03}, 0x1010}, // beq: delay slot + 3 * 4
        {"arch=ppc", {0x48, 0x00, 0x00, 0x11}, 0x1010},             // bl +0x10
        {"arch=ppc", {0x41, 0x82, 0x00, 0x10}, 0x1010},             // beq +0x10
        {"arch=sparc", {0x40, 0x00, 0x00, 0x04}, 0x1010},           // call + 4 * 4
        {"arch=sysz", {0xa7, 0xf4, 0x00, 0x08}, 0x1010},            // j + 8 halfwords
        {"arch=m68k", {0x60, 0x06}, 0x1008},                        // bra.b: pc + 2 + 6
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        ASSERT_TRUE(options("arch=x86"));
        ASSERT_TRUE(options(c.options));
        place(0x1000, c.bytes);
        uint64_t target = 0;
        // The decoded text is added to a failure message, to tell a wrong decode from a wrong
        // target.
        ASSERT_TRUE(dis->code_reference(0x1000, target)) << text_at(0x1000);
        EXPECT_EQ(target, c.target) << text_at(0x1000);
    }
}

// The two sets count from different places. In ARM state pc reads as the instruction's address
// plus 8, so the target is 0x1000 + 8 + 4 = 0x100c. On arm64 the field counts words from the
// instruction itself: 0x1000 + 2 * 4 = 0x1008.
TEST_F(CapstoneTest, PcRelativeLoadsOnArm) {
    ASSERT_TRUE(options("arch=arm"));
    place(0x1000, {0x04, 0x00, 0x9f, 0xe5}); // ldr r0, [pc, #4]
    uint64_t target = 0;
    ASSERT_TRUE(dis->data_reference(0x1000, target)) << text_at(0x1000);
    EXPECT_EQ(target, 0x100cu);
    ASSERT_TRUE(options("arch=arm64"));
    place(0x1000, {0x40, 0x00, 0x00, 0x58}); // ldr x0, #0x1008
    ASSERT_TRUE(dis->data_reference(0x1000, target)) << text_at(0x1000);
    EXPECT_EQ(target, 0x1008u);
}

// A rejected string must have no effect at all, even when an earlier word in it is good. After
// "arch=arm mode=64" the byte 0x55 must still read as push rbp, so arch=arm may not have been
// applied on the way to the bad word.
TEST_F(CapstoneTest, BadOptionWordsAreNamedAndChangeNothing) {
    const struct {
        const char* options;
        const char* message;
    } cases[] = {
        {"arch=vax", "bad option: arch=vax"},
        {"frob", "bad option: frob"},
        {"arch=arm mode=64", "bad option: mode=64"},
        {"endian=big", "bad option: endian=big"}, // x86 has one byte order
        {"arch=arm syntax=att", "bad option: syntax=att"},
        {"syntax=", "bad option: syntax="},
        {"arch=sparc endian=little", "bad option: endian=little"},
    };
    place(0x1000, {0x55});
    for (const auto& c : cases) {
        std::string message;
        EXPECT_FALSE(options(c.options, &message)) << c.options;
        EXPECT_EQ(message, c.message) << c.options;
        EXPECT_EQ(text_at(0x1000), "push rbp") << c.options;
    }
    // An empty string is valid, and so are spaces around a word.
    EXPECT_TRUE(options(""));
    EXPECT_TRUE(options("  syntax=att  "));
    // The same byte now reads in AT&T form, which shows that the accepted option took effect after
    // all the refusals.
    EXPECT_EQ(text_at(0x1000), "pushq %rbp");
}

} // namespace
