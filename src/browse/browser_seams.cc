// Stand-ins until the panel drawing, PanelText, LineMemSection,
// LineSlideMatcher and the data commands land beside the browser.

#include "browse/browser_seams.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <istream>
#include <string>

#include "browse/cloneable.h"
#include "browse/open_path.h"
#include "browse/panel.h"
#include "browse/panel_data_code.h"
#include "browse/panel_data_members.h"
#include "browse/panel_state.h"
#include "browse/panel_text.h"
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
    panel.draw_title();
    panel.draw_hints();
    if (!panel_state().lines_drawn) panel.draw_lines();
    panel_state().lines_drawn = false;
}

void draw_panel_lines(const Panel& panel) {
    panel.draw_lines();
}

Panel* make_text_panel(const char* name) {
    return new PanelText(SharedStr(name));
}

Panel* read_text_panel(const char* name, std::istream& in) {
    return new PanelText(SharedStr(name), in);
}

void open_named_path(const char* path) {
    open_path(path);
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
