/*
 * Drives browser sessions on an in-memory terminal: start sets up definitions, bytes, screen and
 * sessions in that order, and press feeds one key and reads back the status row.
 */
#include "browser_fixture.h"

#include "base/hooks.h"
#include "browse/panel.h"
#include "tui/screen.h"

void BrowserTest::TearDown() {
    delete_all_sessions();
    remove_push_hook();
    screen_stop();
    // The terminal object is freed only with the fixture, after this, so the installed pointer is
    // cleared while it is still valid.
    install_backend(nullptr);
    BrowseTest::TearDown();
}

BrowserStart BrowserTest::start_values() const {
    BrowserStart values;
    for (BrowserSession& s : values.sessions) s.def = find_def("main");
    return values;
}

void BrowserTest::start(const std::string& defs, std::vector<uint8_t> bytes, int columns,
                        int lines) {
    parse(defs);
    place(0, std::move(bytes));
    term = std::make_unique<MemoryBackend>(columns, lines);
    install_backend(term.get());
    ASSERT_TRUE(screen_start(0, 0));
    start_sessions(start_values());
}

std::string BrowserTest::press(int key, const std::string& typed) {
    term->input.type(typed);
    // Row 2 is blanked first, so that the returned text comes from this key.
    move_to_row(2);
    clear_to_eol();
    last_result = dispatch_key(key);
    return row(2);
}

void BrowserTest::type_esc() {
    term->input.type("\x1b");
    term->input.pause(1500);
}

std::string BrowserTest::row(int r) const {
    std::string text = term->row_text(r);
    // On a blank row the search gives npos, and npos + 1 is 0, so everything is erased.
    return text.erase(text.find_last_not_of(' ') + 1);
}

int BrowserTest::depth(int session) {
    int n = 0;
    for (Panel* p = sessions().stacks[session]; p; p = p->below) ++n;
    return n;
}
