/*
 * Runs each data panel test on an in-memory screen. SetUp makes a MemoryBackend the terminal and
 * points the push hook and the command joins at recorders that fill the static lists pushed and
 * calls; a capture-less lambda has no test object, so it can write only to static state. press
 * then hands a panel one key and its answers, and trimmed reads the outcome from the screen.
 * TearDown unhooks all this before the base fixture's own teardown.
 */
#include "data_panel_fixture.h"

#include "base/hooks.h"
#include "browse/slide.h"
#include "tui/screen.h"
#include "tui/slide_matchers.h"

std::vector<std::unique_ptr<Panel>> DataPanelTest::pushed;
std::vector<DataPanelTest::Call> DataPanelTest::calls;

namespace {

void reset_slides() {
    reset_slide_state();
    for (int n = 0; n < slide_matcher_count; ++n) slide_matcher(n).unset();
}

} // namespace

void DataPanelTest::SetUp() {
    BrowseTest::SetUp();
    reset_slides();
    pushed.clear();
    calls.clear();
    term = std::make_unique<MemoryBackend>(80, 24, true);
    install_backend(term.get());
    ASSERT_TRUE(screen_start(0, 0));
    hooks().push_panel = [](Panel* panel) { pushed.emplace_back(panel); };
    DataCommandJoins& joins = data_command_joins();
    joins.set_variable = [](const PanelContext& c) { return calls.push_back({'$', c}), 1; };
    joins.evaluate = [](const PanelContext& c) { return calls.push_back({'?', c}), 1; };
    joins.show_def_at_address = [](uint64_t dot) {
        return calls.push_back({'@', PanelContext{dot}}), 1;
    };
    joins.show_code_at_address = [](uint64_t dot) {
        return calls.push_back({'C', PanelContext{dot}}), 1;
    };
}

void DataPanelTest::TearDown() {
    data_command_joins() = DataCommandJoins{};
    hooks().push_panel = nullptr;
    pushed.clear();
    screen_stop();
    install_backend(nullptr);
    reset_slides();
    BrowseTest::TearDown();
}

int32_t DataPanelTest::press(Panel& panel, int key, const std::string& answers) {
    if (!answers.empty()) term->input.type(answers);
    // Row 2 is what status() reads, so an earlier key's message can't pass for this one's.
    move_to_row(2);
    clear_to_eol();
    return panel.handle_key(key);
}

void DataPanelTest::type_esc() {
    term->input.type("\x1b");
    term->input.pause(1500);
}

std::string DataPanelTest::trimmed(int row) const {
    std::string text = term->row_text(row);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so everything is
    // erased.
    return text.erase(text.find_last_not_of(' ') + 1);
}

void DataPanelTest::set_matcher(int n, const char* text, bool ere) {
    const bool was = settings().ere_search;
    settings().ere_search = ere;
    std::string message;
    ASSERT_TRUE(slide_matcher(n).set(text, message)) << message;
    settings().ere_search = was;
}
