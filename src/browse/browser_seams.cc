// Stand-ins until the panel drawing, PanelText, LineMemSection,
// LineSlideMatcher and the data commands land beside the browser.

#include "browse/browser_seams.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <istream>
#include <string>

#include "browse/cloneable.h"
#include "browse/line_text.h"
#include "browse/panel.h"
#include "browse/panel_data_code.h"
#include "browse/panel_data_members.h"
#include "browse/session_stacks.h"
#include "defs/model_tables.h"
#include "expr/evaluate.h"
#include "mem/mem_section.h"
#include "sym/dis_ext.h"
#include "tui/colour_schemes.h"
#include "tui/prompts.h"
#include "tui/screen.h"
#include "tui/slide_matchers.h"

namespace {

constexpr int first_row = 3;

class StandInSectionLine final : public Cloneable<StandInSectionLine, Line> {
  public:
    explicit StandInSectionLine(MemSection& section) : section_(&section) {}
    SharedStr text() const override {
        std::string shown = section_->name();
        if (section_->is_modified()) shown += " - unsaved changes";
        return SharedStr(shown.c_str(), shown.size());
    }

  private:
    MemSection* section_; // not owned
};

class StandInMatcherLine final : public Cloneable<StandInMatcherLine, Line> {
  public:
    explicit StandInMatcherLine(int matcher) : matcher_(matcher) {}
    SharedStr text() const override {
        const SearchPattern& p = slide_matcher(matcher_);
        char shown[160];
        if (p.is_set())
            std::snprintf(shown, sizeof shown, "%2d : %s%s%s", matcher_ + 1,
                          p.has_ere() ? "ERE " : "    ",
                          p.case_sensitive() ? "     : " : "I    : ", p.text());
        else
            std::snprintf(shown, sizeof shown, "%2d : disabled :", matcher_ + 1);
        return SharedStr(shown);
    }

  private:
    int matcher_;
};

bool ask_address(uint64_t& address) {
    char answer[101];
    if (!prompt_text("address: ", answer, 100)) {
        show_status("aborted");
        return false;
    }
    return evaluate_text(answer, true, address);
}

} // namespace

void draw_current_panel(const Panel& panel) {
    set_attribute(bar_colour());
    move_to_row(0);
    put_line((panel.title_prefix() + panel.title).c_str());
    move_to_row(1);
    put_line(panel.key_hints().c_str());
    draw_panel_lines(panel);
}

void draw_panel_lines(const Panel& panel) {
    const int rows = screen_lines() - first_row;
    const int drawn = panel.visit_visible(rows, [&](int index, const Line& line) {
        set_attribute(index == panel.current() ? cursor_colour() : normal_colour());
        move_to_row(first_row + index - panel.top());
        put_line(line.text().c_str());
    });
    set_attribute(normal_colour());
    for (int r = drawn; r < rows; ++r) {
        move_to_row(first_row + r);
        clear_to_eol();
    }
}

Panel* make_text_panel(const char* name) {
    return new Panel(SharedStr(name));
}

Panel* read_text_panel(const char* name, std::istream& in) {
    Panel* panel = make_text_panel(name);
    std::string text;
    while (std::getline(in, text))
        panel->add_line(new LineText(SharedStr(text.c_str(), text.size())));
    return panel;
}

void open_named_path(const char* path) {
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) {
        show_status("can't open file");
        return;
    }
    push(read_text_panel(path, in));
}

Line* make_mem_section_line(MemSection& section) {
    return new StandInSectionLine(section);
}

Line* make_slide_matcher_line(int matcher) {
    return new StandInMatcherLine(matcher);
}

void evaluate_command() {
    char answer[101];
    if (!prompt_text("evaluate: ", answer, 100)) {
        show_status("aborted");
        return;
    }
    uint64_t value;
    if (!evaluate_text(answer, true, value)) return;
    char message[64];
    std::snprintf(message, sizeof message, "equals %" PRIu64, value);
    show_status(message);
}

void show_def_at_address() {
    char answer[101];
    if (!prompt_text("def: ", answer, 100)) {
        show_status("aborted");
        return;
    }
    Defn* def = find_def(answer);
    if (!def) {
        show_status("unknown def");
        return;
    }
    uint64_t address;
    if (ask_address(address)) push(new PanelDataMembers(address, def));
}

void show_code_at_address() {
    if (!dis_ext()) {
        show_status("no disassembler installed");
        return;
    }
    uint64_t address;
    if (ask_address(address)) push(new PanelDataCode(address));
}

void give_slide_matcher(int matcher) {
    SearchPattern& pattern = slide_matcher(matcher);
    if (!pattern.give("pattern (or blank)")) return;
    if (!*pattern.text()) {
        pattern.unset();
        show_status("pattern not set");
        return;
    }
    show_status("pattern set");
}

void release_memory_clipboard() {}
