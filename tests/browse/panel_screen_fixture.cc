/*
 * Runs panels without a main loop or a session. SetUp routes push_panel into the static list
 * `pushed`, which owns each panel handed over, and TearDown removes the hook before it clears the
 * list. Answers have to be queued before the key is given, because handle_key reads them while it
 * runs; press does both, and clears row 2 in between so that status() sees only the new message.
 */
#include "panel_screen_fixture.h"

#include "base/hooks.h"
#include "browse/line_text.h"
#include "browse/panel_state.h"
#include "tui/colour_schemes.h"

std::vector<std::unique_ptr<Panel>> PanelScreenTest::pushed;

void PanelScreenTest::SetUp() {
    ScreenTest::SetUp();
    reset_panel_state();
    pushed.clear();
    // The lambda captures nothing, so `pushed` has to be static for it to reach.
    hooks().push_panel = [](Panel* panel) { pushed.emplace_back(panel); };
}

void PanelScreenTest::TearDown() {
    hooks().push_panel = nullptr;
    pushed.clear();
    reset_panel_state();
    ScreenTest::TearDown();
}

std::unique_ptr<Panel> PanelScreenTest::numbered(int count) {
    auto p = std::make_unique<Panel>("t");
    for (int i = 0; i < count; ++i) p->add_line(new LineText(std::to_string(i).c_str()));
    return p;
}

std::unique_ptr<Panel> PanelScreenTest::with_lines(const std::vector<std::string>& lines) {
    auto p = std::make_unique<Panel>("t");
    for (const std::string& text : lines) p->add_line(new LineText(text.c_str()));
    return p;
}

int32_t PanelScreenTest::press(Panel& panel, int key, const std::string& answers) {
    if (!answers.empty()) term->input.type(answers);
    panel_state().lines_drawn = false;
    set_attribute(bar_colour());
    move_to_row(2);
    clear_to_eol();
    return panel.handle_key(key);
}

void PanelScreenTest::type_esc() {
    term->input.type("\x1b");
    // Without a gap, the Esc could be joined with the next typed byte into one key sequence.
    term->input.pause(1500);
}

void PanelScreenTest::draw_all(const Panel& panel) {
    panel.draw_title();
    panel.draw_hints();
    panel.draw_lines();
}

std::vector<std::string> PanelScreenTest::texts(const Panel& panel) {
    std::vector<std::string> out;
    for (const Line* line : panel.lines) out.emplace_back(line->text().c_str());
    return out;
}

std::vector<int> PanelScreenTest::tagged(const Panel& panel) {
    std::vector<int> out;
    int i = 0;
    for (const Line* line : panel.lines) {
        if (line->tagged) out.push_back(i);
        ++i;
    }
    return out;
}
