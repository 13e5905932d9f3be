// The session keys that work on data and memory: slide-matcher patterns,
// the data commands without a field context, the disassembler's options,
// refreshing and saving memory sections.

#include <iterator>
#include <string>

#include "base/hooks.h"
#include "browse/browser_seams.h"
#include "browse/session_keys.h"
#include "browse/session_stacks.h"
#include "host/host_shell.h"
#include "mem/address_space.h"
#include "sym/dis_ext.h"
#include "tui/colour_schemes.h"
#include "tui/data_commands.h"
#include "tui/prompts.h"
#include "tui/save_asking.h"
#include "tui/screen.h"

namespace {

constexpr int options_max = 100;
constexpr int refresh_dots = 5;

// Sets colour and row anew on each call, since auto_refresh draws panel lines between two calls.
void show_in_bar(const char* text) {
    set_attribute(bar_colour());
    move_to_row(2);
    show_status(text);
}

} // namespace

int give_matcher(const SessionKey& row) {
    give_slide_matcher(int(row.value));
    return 1;
}

int evaluate_key(const SessionKey&) {
    evaluate_command();
    return 1;
}

int show_def_key(const SessionKey&) {
    show_def_at_address();
    return 1;
}

int show_code_key(const SessionKey&) {
    show_code_at_address();
    return 1;
}

int disassembler_options(const SessionKey& row) {
    DisExt* ext = dis_ext();
    if (!ext) {
        show_status(row.message);
        return 1;
    }
    char answer[options_max + 1];
    if (!prompt_text("options: ", answer, options_max)) return 1;
    SharedStr message;
    // Accepted options pass silently; only a refusal shows the message that the call filled in.
    if (!ext->set_disassembler_options(answer, message)) show_status(message.c_str());
    return 1;
}

int refresh_data(const SessionKey& row) {
    address_space().refresh_all();
    show_status(row.message);
    return 1;
}

// Only the message is set here. lines_drawn stays as it is, so the main loop's full redraw of the
// line area does the rest.
int refresh_screen_only(const SessionKey& row) {
    show_status(row.message);
    return 1;
}

int rotate_forward(const SessionKey&) {
    address_space().rotate_first_to_last();
    return 1;
}

int rotate_backward(const SessionKey&) {
    address_space().rotate_last_to_first();
    return 1;
}

int auto_refresh(const SessionKey& row) {
    constexpr int count = int(std::size(refresh_intervals));
    ChoiceOption options[count];
    // Each option's value is its index in refresh_intervals, so the stored setting can serve as
    // the default next time and `chosen` can index the table below.
    for (int i = 0; i < count; ++i) options[i] = {refresh_intervals[i].name, i};
    int chosen = 0;
    if (!prompt_choice("interval: ", options, count, int(settings().refresh_interval), chosen))
        return 1;
    settings().refresh_interval = uint32_t(chosen);
    // The result is dropped: only the test at the end of a cycle stops the loop, so at least one
    // refresh is done.
    interrupted();
    for (int cycle = 0;; ++cycle) {
        std::string text = "auto-refreshing ";
        text.append(refresh_dots, '.');
        // Moves the star one dot to the right per cycle and wraps after five: cycle 7 gives 7 % 5
        // = 2, so the third dot becomes '*'.
        text[text.size() - refresh_dots + std::size_t(cycle % refresh_dots)] = '*';
        show_in_bar(text.c_str());
        set_cursor_mode(cursor_parked);
        refresh_screen();
        sleep_ms(refresh_intervals[chosen].period_ms);
        address_space().refresh_all();
        // A session with an empty stack has no panel to draw.
        if (Panel* top = current_panel()) draw_panel_lines(*top);
        if (interrupted()) break;
    }
    show_in_bar(row.message);
    return 1;
}

// The answer is ignored because nothing depends on it here; leave_browser uses the same call's
// result to decide whether to exit.
int save_all(const SessionKey&) {
    save_all_asking();
    return 1;
}
