// The overall matches of the shared regex-att data, for the patterns whose
// meaning the engine shares with POSIX extended expressions.
#include "ere_test_util.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

namespace {

std::vector<std::string> fields_of(const std::string& line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        std::size_t j = line.find('\t', i);
        if (j == std::string::npos) j = line.size();
        // Empty pieces are dropped, so a run of tabs counts as one separator: "E", two tabs and
        // "abc" give two fields.
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j + 1;
    }
    return out;
}

// Where the engine reads a pattern differently on purpose: ~, the escapes,
// ']' and '-' at the edges of brackets, repetition of nothing or of an anchor.
bool shared_syntax(const std::string& p) {
    if (p.find('~') != std::string::npos) return false;
    for (std::size_t i = 0; i < p.size(); ++i) {
        char c = p[i];
        char next = i + 1 < p.size() ? p[i + 1] : '\0';
        char prev = i > 0 ? p[i - 1] : '\0';
        // An escaped punctuation character means itself in both syntaxes; an escaped letter or
        // digit doesn't, so such patterns are left out.
        if (c == '\\' && !std::strchr("()[]{}.*+?|^$\\", next)) return false;
        if (c == '\\') {
            // The escaped character is skipped, so that an escaped bracket or star isn't tested as
            // an operator below.
            ++i;
            continue;
        }
        if (c == '[' && (next == ']' || next == '-' ||
                         (next == '^' && i + 2 < p.size() && (p[i + 2] == ']' || p[i + 2] == '-'))))
            return false;
        if (c == '-' && next == ']') return false;
        // At the start of the pattern prev is '\0', which strchr finds as the end of the list, so
        // a leading star is turned down as well.
        if (std::strchr("*+?{", c) && std::strchr("^(|*+?", prev)) return false;
        if (c == '{' && (i == 0 || !std::isdigit(static_cast<unsigned char>(next)))) return false;
        if (c == '[' && (next == '.' || next == '=')) return false;
        // The backward search finds no opening bracket at or before this position, so the closing
        // one stands alone.
        if (c == ']' && prev != '[' && p.rfind('[', i) == std::string::npos) return false;
        if (c == '}' && p.rfind('{', i) == std::string::npos) return false;
    }
    return true;
}

std::string expected_overall(const std::string& result) {
    if (result == "NOMATCH") return "-";
    if (result[0] != '(') return ""; // an error code: the codes differ
    // The first pair is the whole match and the rest are groups: "(0,3)(0,1)" becomes "(0,3)".
    return result.substr(0, result.find(')') + 1);
}

TEST(EreAtt, OverallMatchesAgree) {
    const char* files[] = {"basic",       "categorize", "forcedassoc", "leftassoc",
                           "nullsubexpr", "repetition", "rightassoc"};
    int checked = 0;
    for (const char* name : files) {
        std::ifstream in(std::string(ZV_ATT_DATA) + "/" + name + ".dat");
        // A data file that can't be opened ends the test at once instead of adding nothing
        // unnoticed.
        ASSERT_TRUE(in) << name;
        std::string line;
        int number = 0;
        std::string previous; // "SAME" repeats the pattern of the line before
        while (std::getline(in, line)) {
            ++number;
            std::vector<std::string> f = fields_of(line);
            // Comments and blank lines have fewer than four fields.
            if (f.size() < 4) continue;
            if (f[1] == "SAME") f[1] = previous;
            // The pattern is remembered before any filter applies, so SAME also works after a line
            // that is skipped for its flags.
            previous = f[1];
            std::string flags = f[0];
            // A label in colons may precede the flags: in ":x:E" the second colon is at index 2,
            // leaving "E".
            if (flags.size() > 1 && flags[0] == ':') flags = flags.substr(flags.find(':', 1) + 1);
            if (flags != "E" && flags != "BE") continue;
            const std::string text = f[2] == "NULL" ? "" : f[2];
            const std::string want = expected_overall(f[3]);
            if (want.empty() || !shared_syntax(f[1])) continue;
            EXPECT_EQ(match(f[1], text), want)
                << name << ".dat:" << number << " pattern '" << f[1] << "' text '" << text << "'";
            ++checked;
        }
    }
    // The filters drop lines silently, so this lower bound keeps the test from passing with hardly
    // anything compared.
    EXPECT_GT(checked, 250);
}

} // namespace
