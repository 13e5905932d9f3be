// Differential test against the C library's regcomp/regexec (REG_EXTENDED) on
// random patterns from the syntax both read alike. The overall match of the
// engine's longest mode is POSIX's leftmost-longest match. Left out, as the
// C library gets them wrong: {0} inside groups, word anchors, and ^ $ inside
// groups; and patterns beyond the engine's size limits.
#include "ere_test_util.h"

#include <gtest/gtest.h>

#include <random>
#include <regex.h>

namespace {

class Generator {
  public:
    explicit Generator(unsigned seed) : rng_(seed) {}

    std::string pattern() { return alternation(0); }

    std::string text() {
        static const char kChars[] = "aabbcA1 _-";
        std::string out;
        for (int n = pick(12); n > 0; --n) out += kChars[pick(sizeof kChars - 1)];
        return out;
    }

    int pick(int n) { return static_cast<int>(rng_() % static_cast<unsigned>(n)); }

  private:
    std::string alternation(int depth) {
        std::string out = concatenation(depth);
        while (pick(4) == 0) out.append("|").append(concatenation(depth));
        return out;
    }

    std::string concatenation(int depth) {
        std::string out;
        for (int n = 1 + pick(3); n > 0; --n) out += repeated(depth);
        return out;
    }

    std::string repeated(int depth) {
        static const char* kRepeats[] = {"*", "+", "?", "{2}", "{0,1}", "{1,}", "{1,3}", "{3}"};
        std::string out = atom(depth);
        if (out == "^" || out == "$" || out[0] == '\\') return out; // no repetition of anchors
        if (pick(3) == 0) out += kRepeats[pick(8)];
        return out;
    }

    std::string atom(int depth) {
        static const char* kAtoms[] = {
            "a",           "b",    "c",     "A",           ".",
            "[ab]",        "[^a]", "[a-c]", "[[:digit:]]", "[[:upper:]_]",
            "[[:space:]]", "ab",   "abc",   "^",           "$",
            "\\w",         "\\W",  "\\.",   "b",           "c"};
        int choice = pick(24);
        if (choice >= 20 && depth < 3)
            return std::string("(").append(alternation(depth + 1)).append(")");
        // The C library lets anchors inside repeated groups match elsewhere.
        if (depth > 0 && (choice == 13 || choice == 14)) return "\\W";
        return kAtoms[choice % 20];
    }

    std::mt19937 rng_;
};

std::string glibc_match(const regex_t& re, const std::string& text) {
    regmatch_t m[1];
    if (regexec(&re, text.c_str(), 1, m, 0) != 0) return "-";
    return span_text(std::size_t(m[0].rm_so), std::size_t(m[0].rm_eo));
}

std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

TEST(EreGlibc, OverallMatchAgreesOnRandomPatterns) {
    Generator gen(20240607);
    int compared = 0;
    for (int round = 0; round < 6000; ++round) {
        const std::string pattern = gen.pattern();
        const bool icase = gen.pick(5) == 0;
        regex_t re;
        if (regcomp(&re, pattern.c_str(), REG_EXTENDED | (icase ? REG_ICASE : 0)) != 0) continue;
        int error = 0;
        ErePtr e = compile(pattern, icase ? 1 : 0, &error);
        EXPECT_TRUE(e || error == 18) << "pattern '" << pattern << "' error " << error;
        for (int k = 0; e && k < 6; ++k) {
            const std::string text = gen.text();
            const std::string ours = match(pattern, icase ? lower(text) : text, icase ? 1 : 0);
            ASSERT_EQ(ours, glibc_match(re, text))
                << "pattern '" << pattern << "' text '" << text << "'" << (icase ? " icase" : "");
            ++compared;
        }
        regfree(&re);
    }
    EXPECT_GT(compared, 30000);
}

} // namespace
