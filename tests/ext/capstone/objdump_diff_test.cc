// Every instruction of real x86 code against objdump's reading of it: the
// same addresses and lengths, the same mnemonic where both spell it alike,
// and the same targets of direct branches and PC-relative operands.
#include "capstone_fixture.h"
#include "support/temp_path.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

// Makes one shell word of any path. A single quote cannot be escaped inside single quotes, so it
// closes the quoting, adds an escaped quote and opens it again: a'b becomes 'a'\''b'.
std::string shell_quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

// Succeeds only when the command exits with status 0. The output gathered so far stays available
// on failure, so callers can show it. Only standard output is read, so a command must redirect its
// errors to have them included.
bool run(const std::string& command, std::string& output) {
    output.clear();
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    return pclose(pipe) == 0;
}

// The section's address when loaded, where its bytes start in the file, and how many there are.
struct Section {
    uint64_t address = 0, offset = 0, size = 0;
};

// Reads the section table of objdump -h, whose rows give index, name, size, load addresses and
// file offset in that order. Fails when objdump fails or no row is named .text.
bool find_text(const std::string& file, Section& text) {
    std::string out;
    if (!run(std::string(ZV_OBJDUMP) + " -h " + shell_quoted(file), out)) return false;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string index, name, size, vma, lma, offset;
        // Heading and flag lines either run out of words or have another second word, so they fall
        // through. The numbers are hexadecimal without a 0x, hence base 16 below.
        if (words >> index >> name >> size >> vma >> lma >> offset && name == ".text") {
            text = {std::stoull(vma, nullptr, 16), std::stoull(offset, nullptr, 16),
                    std::stoull(size, nullptr, 16)};
            return true;
        }
    }
    return false;
}

// The mnemonic without the prefixes that objdump writes as words of their
// own and Capstone folds into the mnemonic or leaves out.
std::string bare_mnemonic(const std::string& text) {
    static const char* prefixes[] = {
        "rep", "repz", "repnz", "repe", "repne", "lock", "data16",  "data32",   "addr32",  "cs",
        "ds",  "es",   "ss",    "fs",   "gs",    "bnd",  "notrack", "xacquire", "xrelease"};
    std::istringstream words(text);
    std::string word;
    while (words >> word) {
        // Forms such as rex.W or {vex} have many endings, so they are matched by their start. The
        // others must match as whole words, or cs would also swallow longer mnemonics that begin
        // with it.
        bool prefix = word.rfind("rex", 0) == 0 || word.rfind("{", 0) == 0;
        for (const char* p : prefixes) prefix = prefix || word == p;
        if (!prefix) return word;
    }
    // A text that holds nothing but prefixes has no mnemonic and gives an empty string.
    return {};
}

// Spellings that differ only by convention: objdump's string mnemonics
// without the operand size that Capstone adds, Thumb width suffixes, and
// the aliases the two tools prefer for one encoding.
bool spelled_alike(std::string objdump, std::string ours) {
    // The parameters are copies, so trimming them leaves the callers' strings alone. Both sides
    // are trimmed, since either tool may write the width.
    for (std::string* m : {&objdump, &ours})
        if (m->size() > 2 && (m->ends_with(".w") || m->ends_with(".n"))) m->resize(m->size() - 2);
    if (objdump == ours) return true;
    static const char* sized[] = {"movs", "stos", "lods", "scas", "cmps"};
    // Exactly one extra letter is allowed: movs matches movsb, but not movsxd.
    for (const char* s : sized)
        if (objdump == s && ours.size() == objdump.size() + 1 && ours.starts_with(objdump))
            return true;
    // Each pair has objdump's spelling first and Capstone's second, and is not tried the other way
    // round.
    static const char* const aliases[][2] = {
        {"xchg", "nop"},      {"b.cs", "b.hs"},       {"b.cc", "b.lo"},     {"mov", "movn"},
        {"mov", "movz"},      {"mov", "orr"},         {"ldmia", "pop"},     {"stmdb", "push"},
        {"li", "addiu"},      {"move", "or"},         {"clrrwi", "rlwinm"}, {"clrrdi", "rldicr"},
        {"srdi", "rldicl"},   {"sldi", "rldicr"},     {"srwi", "rlwinm"},   {"slwi", "rlwinm"},
        {"clrldi", "rldicl"}, {"iselgt", "isel"},     {"isellt", "isel"},   {"iseleq", "isel"},
        {"nopr", "bcr"},      {"risbgz", "risbg"},    {"cgijne", "cgijlh"}, {"cgrjne", "cgrjlh"},
        {"cijnh", "cijle"},   {"clgijnl", "clgijhe"}, {"crjne", "crjlh"},   {"cijne", "cijlh"},
        {"b", "ba"},          {"mov", "or"},          {"clr", "mov"},
    };
    for (const auto& a : aliases)
        if (objdump == a[0] && ours == a[1]) return true;
    return false;
}

// What objdump lists in code that is data, not an instruction.
bool is_data_directive(const std::string& insn) {
    return insn.starts_with(".word") || insn.starts_with(".long") || insn.starts_with(".short") ||
           insn.starts_with(".byte") || insn.starts_with(".inst");
}

// The tally of one comparison. length, mnemonic, code and data count disagreements, while the two
// checked fields count the targets compared, so that zero disagreements can be told from nothing
// compared. instructions includes those unknown to Capstone.
struct Counts {
    int instructions = 0, length = 0, mnemonic = 0, code = 0, data = 0;
    int code_checked = 0, data_checked = 0;
    int unknown_to_capstone = 0;
    std::map<std::string, int> mnemonic_pairs;
    std::string first_faults;
};

// A test compiles or picks a file, passes it to compare and hands the counts to expect_agreement.
// compare decodes with whatever options are in force, so a test for another instruction set must
// call options first.
class ObjdumpDiffTest : public CapstoneTest {
  protected:
    void SetUp() override {
        CapstoneTest::SetUp();
        // This skip returns before the directory is made, so work stays empty and TearDown has
        // nothing to remove.
        if (std::string(ZV_OBJDUMP).empty()) GTEST_SKIP() << "objdump not found";
        auto dir = temp_template("zvcapstone");
        // mkdtemp replaces the template's last characters in place, so dir holds the real name
        // only after this call.
        ASSERT_NE(mkdtemp(dir.data()), nullptr);
        work = dir.data();
    }
    void TearDown() override {
        if (!work.empty()) {
            std::string out;
            (void)run("rm -rf " + shell_quoted(work), out);
        }
        CapstoneTest::TearDown();
    }

    // Returns the object's path even when the compiler fails, because a function with a result
    // cannot use ASSERT. The failure is recorded here with the compiler's messages, which 2>&1
    // brings into out.
    std::string compile(const char* flags, const char* name, const char* compiler = ZV_CC) {
        std::string object = work + "/" + name;
        std::string out;
        EXPECT_TRUE(run(std::string(compiler) + " " + flags + " -c " +
                            shell_quoted(ZV_SAMPLE_SOURCE) + " -o " + shell_quoted(object) +
                            " 2>&1",
                        out))
            << out;
        return object;
    }

    // `objdump_options` picks the syntax or the instruction set for objdump.
    Counts compare(const std::string& file, const char* objdump_options) {
        Counts c;
        Section text;
        // The empty counts returned here also fail expect_agreement, which wants at least one
        // instruction.
        if (!find_text(file, text)) {
            ADD_FAILURE() << "no .text in " << file;
            return c;
        }
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> bytes(text.size);
        in.seekg(std::streamoff(text.offset));
        in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
        EXPECT_TRUE(in) << file;
        // The bytes go to the address objdump lists them at, so addresses from the listing can be
        // passed to the extension unchanged.
        place(text.address, std::move(bytes));

        // With the relocations, whose instructions' targets objdump takes
        // from the relocation rather than from the bytes.
        std::string listing;
        // A width of 16 keeps the longest x86 instruction, 15 bytes, on one line. Otherwise
        // objdump wraps the bytes over several lines and the counted length would be too short.
        EXPECT_TRUE(run(std::string(ZV_OBJDUMP) + " -dr -j .text --insn-width=16 " +
                            objdump_options + " " + shell_quoted(file),
                        listing));
        static const std::regex line_re(R"(^\s*([0-9a-f]+):\t([0-9a-f ]+?)\s*\t(.*)$)");
        static const std::regex reloc_re(R"(^\s*([0-9a-f]+): R_)");
        // Matches only a mnemonic followed directly by a bare address and its symbol, as in "call
        // 401015 <helper>". Indirect branches, and branches with a register operand before the
        // address, are not checked.
        static const std::regex code_re(R"(^\S+\s+([0-9a-f]+) <[^>]*>$)");
        // Finds the resolved address that objdump writes after a # for a PC-relative operand.
        static const std::regex data_re(R"(# ([0-9a-f]+)\b)");
        struct Listed {
            uint64_t address, length;
            std::string line, insn;
        };
        std::vector<Listed> listed;
        std::vector<uint64_t> relocations;
        std::istringstream lines(listing);
        std::string line;
        std::smatch m;
        while (std::getline(lines, line)) {
            if (std::regex_search(line, m, reloc_re)) {
                relocations.push_back(std::stoull(m[1], nullptr, 16));
            } else if (std::regex_match(line, m, line_re)) {
                // Bytes ("55 48") or, on fixed-width sets, whole words ("d65f03c0").
                std::string raw = m[2];
                uint64_t length = 0;
                // Counts hex digits, two to a byte, so "55 48" and "d65f03c0" give 2 and 4 bytes
                // in spite of their different spacing.
                for (char ch : raw) length += ch != ' ';
                listed.push_back({std::stoull(m[1], nullptr, 16), length / 2, line, m[3]});
            }
        }
        // A relocation usually points at the operand, not at the first byte, so the whole range is
        // searched: an entry at 0x11 belongs to a 5-byte call at 0x10.
        auto relocated = [&](const Listed& l) {
            for (uint64_t r : relocations)
                if (r >= l.address && r < l.address + l.length) return true;
            return false;
        };
        // Keeps only the first faults, about 2000 characters, as a bad listing could otherwise
        // flood the message. The counters still count them all.
        auto fault = [&](const std::string& what) {
            if (c.first_faults.size() < 2000) c.first_faults += what + "\n";
        };
        // Each instruction is decoded at objdump's address and not where the last one ended, so
        // one wrong length does not spoil the rest.
        for (const Listed& l : listed) {
            if (l.insn.starts_with("(bad)") || is_data_directive(l.insn)) continue;
            ++c.instructions;
            uint64_t ours = 0;
            std::string our_text = text_at(l.address, &ours);
            // Both conditions matter: a "(failed)" answer also leaves the length at 0, but must go
            // on to count as a length fault.
            if (ours == 0 && our_text == "(bad)") {
                // Newer than Capstone 4 knows; zv is told nothing decodes.
                ++c.unknown_to_capstone;
                continue;
            }
            if (ours != l.length) {
                ++c.length;
                fault(l.line + "  <>  " + our_text + " (" + std::to_string(ours) + ")");
                continue;
            }
            std::string theirs = bare_mnemonic(l.insn), mine = bare_mnemonic(our_text);
            if (!spelled_alike(theirs, mine)) {
                ++c.mnemonic;
                ++c.mnemonic_pairs[theirs + " / " + mine];
            }
            // Lengths and mnemonics have been compared by now. Only the targets are left out,
            // since the bytes do not yet hold the final one.
            if (relocated(l)) continue;
            uint64_t target = 0;
            if (std::regex_search(l.insn, m, code_re) && l.insn.find('#') == std::string::npos) {
                ++c.code_checked;
                uint64_t want = std::stoull(m[1], nullptr, 16);
                if (!dis->code_reference(l.address, target) || target != want) {
                    ++c.code;
                    fault(l.line + "  <>  code " + our_text);
                }
            }
            // The last value of target may remain from the check above, so the result of
            // data_reference is tested before the value is used.
            if (std::regex_search(l.insn, m, data_re)) {
                ++c.data_checked;
                uint64_t want = std::stoull(m[1], nullptr, 16);
                if (!dis->data_reference(l.address, target) || target != want) {
                    ++c.data;
                    fault(l.line + "  <>  data " + our_text);
                }
            }
        }
        return c;
    }

    static std::string pairs(const Counts& c) {
        std::string s;
        for (const auto& [pair, n] : c.mnemonic_pairs) s += pair + " x" + std::to_string(n) + "\n";
        return s;
    }

    // The two minimums keep a run that parsed nothing from passing. There is none for data
    // targets, as a listing may have no such operand. Up to one instruction in twenty may be
    // unknown to Capstone: 5 in 100 pass, 6 do not.
    void expect_agreement(const Counts& c, const std::string& what) {
        SCOPED_TRACE(what);
        EXPECT_GT(c.instructions, 0);
        EXPECT_GT(c.code_checked, 0);
        EXPECT_EQ(c.length, 0) << c.first_faults;
        EXPECT_EQ(c.code, 0) << c.first_faults;
        EXPECT_EQ(c.data, 0) << c.first_faults;
        EXPECT_EQ(c.mnemonic, 0) << pairs(c);
        // A few instructions newer than Capstone 4, never a whole listing.
        EXPECT_LE(c.unknown_to_capstone * 20, c.instructions);
        std::printf(
            "%s: %d instructions, %d branch and %d memory targets, %d unknown to Capstone 4\n",
            what.c_str(), c.instructions, c.code_checked, c.data_checked, c.unknown_to_capstone);
    }

    std::string work;
};

TEST_F(ObjdumpDiffTest, TheTestExecutableItself) {
    char self[4096];
    // readlink does not terminate the string, so one byte is kept free for the zero stored below.
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = '\0';
    // The options are still the defaults, so objdump is asked for Intel syntax to match.
    expect_agreement(compare(self, "-M intel"), self);
}

TEST_F(ObjdumpDiffTest, CompiledObjectsForX86_64) {
    expect_agreement(compare(compile("-O2", "o2.o"), "-M intel"), "-O2");
    expect_agreement(compare(compile("-O3 -mavx2 -mfma -mbmi2", "avx.o"), "-M intel"),
                     "-O3 -mavx2");
}

TEST_F(ObjdumpDiffTest, CompiledObjectsForX86_32) {
    // The extension cannot tell the mode from the bytes it is given, so it must be set before
    // compare. objdump reads it from the object.
    ASSERT_TRUE(options("arch=x86 mode=32"));
    expect_agreement(compare(compile("-O1 -m32", "m32.o"), "-M intel"), "-O1 -m32");
    expect_agreement(compare(compile("-Os -m32 -fno-pic -msse2", "m32s.o"), "-M intel"),
                     "-Os -m32");
}

// Objects that clang builds for other instruction sets, where objdump
// reads them too. Lengths and direct branch targets must agree; mnemonics
// are compared where both spell them alike.
TEST_F(ObjdumpDiffTest, CompiledObjectsForOtherArchitectures) {
    if (std::string(ZV_CLANG).empty()) GTEST_SKIP() << "clang not found";
    const struct {
        const char* flags;
        const char* options;
    } cases[] = {
        {"--target=aarch64-linux-gnu -O2", "arch=arm64"},
        {"--target=arm-linux-gnueabi -marm -O2", "arch=arm"},
        {"--target=arm-linux-gnueabi -mthumb -march=armv7-a -O2", "arch=arm mode=thumb"},
        {"--target=mips-linux-gnu -O2", "arch=mips endian=big"},
        {"--target=mipsel-linux-gnu -O2", "arch=mips"},
        {"--target=mips64-linux-gnuabi64 -O2", "arch=mips mode=64 endian=big"},
        {"--target=mips64el-linux-gnuabi64 -O2", "arch=mips mode=64"},
        {"--target=powerpc-linux-gnu -O2", "arch=ppc"},
        {"--target=powerpc64-linux-gnu -O2", "arch=ppc mode=64"},
        {"--target=powerpc64le-linux-gnu -O2", "arch=ppc mode=64 endian=little"},
        {"--target=s390x-linux-gnu -O2", "arch=sysz"},
        {"--target=sparc-linux-gnu -fintegrated-as -O2", "arch=sparc"},
        {"--target=sparcv9-linux-gnu -fintegrated-as -O2", "arch=sparc mode=v9"},
    };
    int i = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.flags);
        std::string object =
            compile(c.flags, ("cross" + std::to_string(i++) + ".o").c_str(), ZV_CLANG);
        std::string listing;
        // A trial run, of which only the exit status counts, because an objdump built without this
        // target cannot disassemble the object.
        if (!run(std::string(ZV_OBJDUMP) + " -d -j .text " + shell_quoted(object) +
                     " >/dev/null 2>&1",
                 listing)) {
            std::printf("%s: objdump cannot read it, skipped\n", c.flags);
            continue;
        }
        // Starts from plain x86, so no mode or byte order remains from the case before.
        ASSERT_TRUE(options("arch=x86"));
        std::string message;
        ASSERT_TRUE(options(c.options, &message)) << message;
        // Passes no syntax option, because -M intel is meant for x86.
        expect_agreement(compare(object, ""), c.flags);
    }
}

} // namespace
