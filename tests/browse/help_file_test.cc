#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "browse/session_keys.h"
#include "tui/key_codes.h"

namespace {

// The keys the help file names: the words of each key column (the text
// after the two-space indent up to the next run of two spaces) of every
// key line, with "Alt+F1..F4" and "Alt+0..9" standing for every key between.
std::set<std::string> help_keys(const std::string& section = "") {
    std::ifstream in(ZV_HELP_FILE);
    EXPECT_TRUE(in.is_open()) << ZV_HELP_FILE;
    std::set<std::string> keys;
    const std::regex range(R"((.*\+F?)(\d+)\.\.F?(\d+))");
    std::string line, current_section;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] != ' ') current_section = line;
        if (line.rfind("  ", 0) != 0 || line.size() < 3 || line[2] == ' ') continue;
        if (!section.empty() && current_section != section) continue;
        std::istringstream column(line.substr(2, line.find("  ", 2) - 2));
        for (std::string word; column >> word;) {
            std::smatch m;
            if (!std::regex_match(word, m, range)) {
                keys.insert(word);
                continue;
            }
            for (int n = std::stoi(m[2]); n <= std::stoi(m[3]); ++n)
                keys.insert(m[1].str() + std::to_string(n));
        }
    }
    return keys;
}

} // namespace

TEST(HelpFile, NamesEverySessionKey) {
    const std::set<std::string> keys = help_keys();
    int count = 0;
    const SessionKey* rows = session_key_rows(count);
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(keys.count(key_name(rows[i].key))) << key_name(rows[i].key);
    for (int n = 0; n <= 9; ++n) EXPECT_TRUE(keys.count(key_name(key_alt_digit(n)))) << n;
    EXPECT_TRUE(keys.count(key_name(key_f(3))));
}

TEST(HelpFile, NamesEveryFieldLineKey) {
    const std::set<std::string> field_keys = help_keys("FIELD LINES");
    for (const char* key :
         {"Enter", "*", "c", "M", "Alt+L", "t", "+", "-", "a", "e", "b", "o", "d",     "h",
          "k",     "y", "m", "s", "u",     "g", "l", "z", "w", "P", "V", "v", "Alt+S", "Alt+N"})
        EXPECT_TRUE(field_keys.count(key)) << key;
    const std::set<std::string> edit_keys = help_keys("EDITING");
    for (int key : {int('='), int('E'), int('Z'), key_delete, key_delete_char, key_insert})
        EXPECT_TRUE(edit_keys.count(key_name(key))) << key_name(key);
    EXPECT_TRUE(help_keys("SEARCHING AND FILTERING").count("Alt+T"));
}
