// The help file against the keys the browser binds: every key code is
// offered to the session table, a panel, a data panel and each kind of line,
// and every key one of them takes must be named in its group of the help;
// every key the help names must be taken by one of them.

#include "keys_fixture.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "base/char_class.h"
#include "browse/line_datum_code.h"
#include "browse/line_datum_fl_member.h"
#include "browse/line_datum_line.h"
#include "browse/line_datum_maplet.h"
#include "browse/line_dir_entry.h"
#include "browse/line_mem_section.h"
#include "browse/line_slide_matcher.h"
#include "browse/line_text.h"
#include "browse/panel_data_members.h"
#include "browse/panel_text.h"
#include "browse/session_keys.h"
#include "defs/model_tables.h"
#include "sym/dis_ext.h"
#include "tui/key_codes.h"

namespace {

using Names = std::set<std::string>;

// Sections that show no browser keys: their indented lines are options,
// declarations, expressions or the keys of the prompt editor.
const Names text_sections = {"AT A PROMPT", "COMMAND LINE", "DEFINITIONS", "EXPRESSIONS"};

// The key lines of the help file by section. A heading is a line at column 0
// without lower-case letters; a key line is indented by two spaces and holds
// the key column, two spaces and what the keys do. "Alt+F1..F4" and
// "Alt+0..9" stand for every key between.
struct HelpFile {
    std::map<std::string, Names> sections;
    std::vector<std::string> keyless_lines;

    HelpFile() {
        std::ifstream in(ZV_HELP_FILE);
        EXPECT_TRUE(in.is_open()) << ZV_HELP_FILE;
        const std::regex range(R"((.*\+F?)(\d+)\.\.F?(\d+))");
        std::string line, section;
        while (std::getline(in, line)) {
            if (!line.empty() && line[0] != ' ') {
                if (std::none_of(line.begin(), line.end(), [](char c) { return is_lower(c); }))
                    section = line;
                continue;
            }
            if (line.rfind("  ", 0) != 0 || line.size() < 3 || line[2] == ' ') continue;
            const std::size_t end = line.find("  ", 2);
            if (end == std::string::npos && !text_sections.count(section))
                keyless_lines.push_back(line);
            std::istringstream column(line.substr(2, end - 2));
            for (std::string word; column >> word;) {
                std::smatch m;
                if (!std::regex_match(word, m, range)) {
                    sections[section].insert(word);
                    continue;
                }
                for (int n = std::stoi(m[2]); n <= std::stoi(m[3]); ++n)
                    sections[section].insert(m[1].str() + std::to_string(n));
            }
        }
    }
    Names keys(std::initializer_list<const char*> names) const {
        Names all;
        for (const char* name : names) {
            auto found = sections.find(name);
            EXPECT_NE(found, sections.end()) << name;
            if (found != sections.end()) all.insert(found->second.begin(), found->second.end());
        }
        return all;
    }
    // The keys of every section that shows browser keys.
    Names browser_keys() const {
        Names all;
        for (const auto& [name, keys] : sections)
            if (!text_sections.count(name)) all.insert(keys.begin(), keys.end());
        return all;
    }
};

// Every code get_key delivers: the bytes up to 127, the meta byte that is no
// letter or digit, the cursor and function keys with every modifier, and Alt
// with a letter or a digit.
std::vector<int> every_key_code() {
    std::vector<int> codes;
    for (int byte = 0; byte < 0x80; ++byte) codes.push_back(byte);
    codes.push_back(key_meta_other);
    std::vector<int> bases;
    for (int key = key_left; key <= key_resize; ++key) bases.push_back(key);
    for (int n = 1; n <= 12; ++n) bases.push_back(key_f(n));
    for (int base : bases)
        for (int modifiers : {0, key_shift, key_ctrl_mod, key_alt, key_shift | key_ctrl_mod,
                              key_shift | key_alt, key_ctrl_mod | key_alt, key_modifiers})
            codes.push_back(base | modifiers);
    for (char letter = 'A'; letter <= 'Z'; ++letter) codes.push_back(key_alt_letter(letter));
    for (int digit = 0; digit <= 9; ++digit) codes.push_back(key_alt_digit(digit));
    return codes;
}

// Lines take the line feed as Enter too.
std::string help_name(int key) {
    return key == '\n' ? key_name(key_enter) : key_name(key);
}

Names minus(Names from, const Names& taken) {
    for (const std::string& name : taken) from.erase(name);
    return from;
}

bool read_for_disassembler(uint64_t address, uint8_t* out) {
    return address_space().fetch_byte(address, *out);
}

class HelpFileTest : public KeysTest {
  protected:
    void SetUp() override {
        KeysTest::SetUp();
        std::vector<char> name = temp_template("zvhelp");
        const int fd = ::mkstemp(name.data());
        ASSERT_GE(fd, 0);
        ::close(fd);
        print_file = name.data();
    }
    void TearDown() override {
        ::unlink(print_file.c_str());
        KeysTest::TearDown();
    }

    // The names of the keys that `press` takes. Each key meets fresh
    // definitions, bytes and settings, so that what one key changes (a
    // display mode, a detail level, zeroed bytes) does not decide what the
    // next one does. Questions are answered with Enter: a key whose
    // question is abandoned may count as not taken.
    Names taken(const std::function<int32_t(int key)>& press) {
        Names names;
        for (int key : every_key_code()) {
            opened().clear();
            reset_all();
            settings().restricted = true; // E asks for no command
            settings().set_print_file(print_file.c_str());
            parse(definitions);
            place(0x1000, std::vector<uint8_t>(0x40, 1));
            DisExt* ext = load_disassembler("dismem", read_for_disassembler);
            EXPECT_TRUE(ext->message.empty()) << ext->message.c_str();
            term->input = ScriptedInput();
            type(std::string(6, '\r'));
            int32_t result = 0;
            EXPECT_NO_THROW(result = press(key)) << key_name(key);
            if (result) names.insert(help_name(key));
        }
        opened().clear();
        return names;
    }

    Names line_base_keys() {
        return taken([](int key) { return LineText(SharedStr("x")).handle_key(key); });
    }
    Names panel_base_keys() {
        return minus(taken([](int key) {
                         PanelText panel(SharedStr("text"));
                         for (const char* text : {"a", "b", "c"})
                             panel.add_line(new LineText(SharedStr(text)));
                         return panel.handle_key(key);
                     }),
                     line_base_keys());
    }
    // A members panel without lines: the keys of the panel base and of
    // every data panel, and the members panel's own.
    Names data_panel_keys() {
        return minus(taken([](int key) {
                         return PanelDataMembers(0x1000, find_def("empty")).handle_key(key);
                     }),
                     panel_base_keys());
    }
    // Every kind of field: numbers with and without byte order, a code
    // pointer to its own def, an array, a buffer, an expression, a mapped
    // number and a nested def.
    Names field_line_keys() {
        Names all;
        for (const char* name : {"a", "p", "arr", "s", "e", "f", "in"}) {
            all.merge(taken([name](int key) {
                Field* f = find_field(find_def("d"), name);
                return LineDatumFlMember(0x1000 + f->offset, 0x1000, f).handle_key(key);
            }));
        }
        return minus(all, line_base_keys());
    }
    Names other_line_keys() {
        const std::function<int32_t(int)> presses[] = {
            [](int key) { return LineDatumLine(0, 0x1000, 0, 4).handle_key(key); },
            [](int key) { return LineDatumCode(0x1000, 0, 1).handle_key(key); },
            [](int key) {
                Field* f = find_field(find_def("d"), "f");
                return LineDatumMaplet(0x1000, f, find_maplet(f->map, "ON"), 2).handle_key(key);
            },
            [](int key) { return LineMemSection(address_space().sections.head()).handle_key(key); },
            [](int key) { return LineSlideMatcher(0).handle_key(key); },
            [](int key) {
                return LineDirEntry(SharedStr(""), SharedStr("no such entry")).handle_key(key);
            },
        };
        Names all;
        for (const auto& press : presses) all.merge(taken(press));
        return minus(all, line_base_keys());
    }
    static Names session_keys() {
        Names names;
        int count = 0;
        const SessionKey* rows = session_key_rows(count);
        for (int i = 0; i < count; ++i) names.insert(key_name(rows[i].key));
        // The main loop's own: session switching, and F3 as Enter.
        for (int n = 0; n <= 9; ++n) names.insert(key_name(key_alt_digit(n)));
        names.insert(key_name(key_f(3)));
        return names;
    }

    static void expect_named(const Names& bound, const Names& help, const char* group) {
        for (const std::string& key : bound)
            EXPECT_TRUE(help.count(key)) << key << " (" << group << ") is not in the help file";
    }

    const char* definitions = R"(map m { "ON" 1 : 1 }
        def inner { n8 dec "x"; }
        def empty { }
        def d { n8 dec "a"; n16 hex code ptr d "p"; 2 n8 dec "arr"; buf 4 asc "s";
                expr "a * 2" dec "e"; n8 map m "f"; inner "in"; })";
    std::string print_file;
    HelpFile help;
};

TEST_F(HelpFileTest, KeyLinesAreWellFormed) {
    EXPECT_TRUE(help.keyless_lines.empty()) << help.keyless_lines.front();
    for (const char* section : {"MOVING", "SEARCHING AND FILTERING", "DATA PANELS", "FIELD LINES",
                                "OTHER LINES", "EDITING", "SESSIONS", "SETTINGS"})
        EXPECT_TRUE(help.sections.count(section)) << section;
}

TEST_F(HelpFileTest, NamesEverySessionKey) {
    expect_named(session_keys(), help.browser_keys(), "session");
}

TEST_F(HelpFileTest, NamesEveryPanelKeyInItsGroup) {
    expect_named(line_base_keys(), help.keys({"SEARCHING AND FILTERING"}), "every line");
    expect_named(panel_base_keys(),
                 help.keys({"MOVING", "SEARCHING AND FILTERING", "FILES, PRINTING AND THE SHELL"}),
                 "every panel");
    expect_named(data_panel_keys(), help.keys({"DATA PANELS"}), "data panels");
}

TEST_F(HelpFileTest, NamesEveryLineKeyInItsGroup) {
    expect_named(field_line_keys(), help.keys({"FIELD LINES", "EDITING"}), "field lines");
    expect_named(other_line_keys(), help.keys({"OTHER LINES", "EDITING"}), "other lines");
}

TEST_F(HelpFileTest, NamesOnlyKeysTheBrowserTakes) {
    Names bound = session_keys();
    for (const Names& group : {line_base_keys(), panel_base_keys(), data_panel_keys(),
                               field_line_keys(), other_line_keys()})
        bound.insert(group.begin(), group.end());
    for (const std::string& key : help.browser_keys())
        EXPECT_TRUE(bound.count(key)) << key << " is in the help file but nothing takes it";
}

} // namespace
