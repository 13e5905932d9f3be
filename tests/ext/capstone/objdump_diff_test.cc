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

std::string shell_quoted(const std::string& s) {
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

bool run(const std::string& command, std::string& output) {
    output.clear();
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return false;
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    return pclose(pipe) == 0;
}

struct Section {
    uint64_t address = 0, offset = 0, size = 0;
};

bool find_text(const std::string& file, Section& text) {
    std::string out;
    if (!run(std::string(ZV_OBJDUMP) + " -h " + shell_quoted(file), out)) return false;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string index, name, size, vma, lma, offset;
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
        bool prefix = word.rfind("rex", 0) == 0 || word.rfind("{", 0) == 0;
        for (const char* p : prefixes) prefix = prefix || word == p;
        if (!prefix) return word;
    }
    return {};
}

// Spellings that differ only by convention: objdump's string mnemonics
// without the operand size that Capstone adds, and 66 90 as xchg ax,ax.
bool spelled_alike(const std::string& objdump, const std::string& ours) {
    if (objdump == ours || (objdump == "xchg" && ours == "nop")) return true;
    static const char* sized[] = {"movs", "stos", "lods", "scas", "cmps"};
    for (const char* s : sized)
        if (objdump == s && ours.size() == objdump.size() + 1 && ours.rfind(objdump, 0) == 0)
            return true;
    return false;
}

struct Counts {
    int instructions = 0, length = 0, mnemonic = 0, code = 0, data = 0;
    int code_checked = 0, data_checked = 0;
    std::map<std::string, int> mnemonic_pairs;
    std::string first_faults;
};

class ObjdumpDiffTest : public CapstoneTest {
  protected:
    void SetUp() override {
        CapstoneTest::SetUp();
        if (std::string(ZV_OBJDUMP).empty()) GTEST_SKIP() << "objdump not found";
        auto dir = temp_template("zvcapstone");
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

    std::string compile(const char* flags, const char* name) {
        std::string object = work + "/" + name;
        std::string out;
        EXPECT_TRUE(run(std::string(ZV_CC) + " " + flags + " -c " + shell_quoted(ZV_SAMPLE_SOURCE) +
                            " -o " + shell_quoted(object) + " 2>&1",
                        out))
            << out;
        return object;
    }

    Counts compare(const std::string& file, const char* objdump_mode) {
        Counts c;
        Section text;
        if (!find_text(file, text)) {
            ADD_FAILURE() << "no .text in " << file;
            return c;
        }
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> bytes(text.size);
        in.seekg(std::streamoff(text.offset));
        in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()));
        EXPECT_TRUE(in) << file;
        place(text.address, std::move(bytes));

        std::string listing;
        EXPECT_TRUE(run(std::string(ZV_OBJDUMP) + " -d -j .text --insn-width=16 -M intel" +
                            objdump_mode + " " + shell_quoted(file),
                        listing));
        static const std::regex line_re(R"(^\s*([0-9a-f]+):\t([0-9a-f ]+?)\s*\t(.*)$)");
        static const std::regex code_re(R"(^\S+\s+([0-9a-f]+) <[^>]*>$)");
        static const std::regex data_re(R"(# ([0-9a-f]+)\b)");
        std::istringstream lines(listing);
        std::string line;
        std::smatch m;
        auto fault = [&](const std::string& what) {
            if (c.first_faults.size() < 2000) c.first_faults += what + "\n";
        };
        while (std::getline(lines, line)) {
            if (!std::regex_match(line, m, line_re)) continue;
            uint64_t address = std::stoull(m[1], nullptr, 16);
            std::string raw = m[2], insn = m[3];
            uint64_t length = (raw.size() + 1) / 3;
            ++c.instructions;
            uint64_t ours = 0;
            std::string our_text = text_at(address, &ours);
            if (insn.rfind("(bad)", 0) == 0) continue;
            if (ours != length) {
                ++c.length;
                fault(line + "  <>  " + our_text + " (" + std::to_string(ours) + ")");
                continue;
            }
            std::string theirs = bare_mnemonic(insn), mine = bare_mnemonic(our_text);
            if (!spelled_alike(theirs, mine)) {
                ++c.mnemonic;
                ++c.mnemonic_pairs[theirs + " / " + mine];
            }
            uint64_t target = 0;
            if (std::regex_search(insn, m, code_re) && insn.find('#') == std::string::npos) {
                ++c.code_checked;
                uint64_t want = std::stoull(m[1], nullptr, 16);
                if (!dis->code_reference(address, target) || target != want) {
                    ++c.code;
                    fault(line + "  <>  code " + our_text);
                }
            }
            if (std::regex_search(insn, m, data_re)) {
                ++c.data_checked;
                uint64_t want = std::stoull(m[1], nullptr, 16);
                if (!dis->data_reference(address, target) || target != want) {
                    ++c.data;
                    fault(line + "  <>  data " + our_text);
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

    void expect_agreement(const Counts& c, const std::string& what) {
        SCOPED_TRACE(what);
        EXPECT_GT(c.instructions, 0);
        EXPECT_GT(c.code_checked, 0);
        EXPECT_EQ(c.length, 0) << c.first_faults;
        EXPECT_EQ(c.code, 0) << c.first_faults;
        EXPECT_EQ(c.data, 0) << c.first_faults;
        EXPECT_EQ(c.mnemonic, 0) << pairs(c);
        std::printf("%s: %d instructions, %d branch and %d memory targets\n", what.c_str(),
                    c.instructions, c.code_checked, c.data_checked);
    }

    std::string work;
};

TEST_F(ObjdumpDiffTest, TheTestExecutableItself) {
    char self[4096];
    ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    self[n] = '\0';
    expect_agreement(compare(self, ""), self);
}

TEST_F(ObjdumpDiffTest, CompiledObjectsForX86_64) {
    expect_agreement(compare(compile("-O2", "o2.o"), ""), "-O2");
    expect_agreement(compare(compile("-O3 -mavx2 -mfma -mbmi2", "avx.o"), ""), "-O3 -mavx2");
}

TEST_F(ObjdumpDiffTest, CompiledObjectsForX86_32) {
    ASSERT_TRUE(options("arch=x86 mode=32"));
    expect_agreement(compare(compile("-O1 -m32", "m32.o"), ""), "-O1 -m32");
    expect_agreement(compare(compile("-Os -m32 -fno-pic -msse2", "m32s.o"), ""), "-Os -m32");
}

} // namespace
