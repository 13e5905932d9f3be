// Setting up a slide: the modes, then the far limit.

#include <cstring>

#include "browse/panel_data.h"
#include "browse/slide.h"
#include "expr/evaluate.h"
#include "tui/prompts.h"
#include "tui/screen.h"

namespace {

constexpr int limit_text_max = 200;

// Asks one choice starting on `remembered`; false when abandoned.
bool choose(const char* prompt, const char* const (&labels)[3], int& remembered) {
    ChoiceOption options[3] = {{labels[0], 0}, {labels[1], 1}, {labels[2], 2}};
    int chosen = remembered;
    move_to_row(2);
    if (!prompt_choice(prompt, options, 3, remembered, chosen)) return false;
    remembered = chosen;
    return true;
}

// The position of a label is the value choose() stores, and the caller casts it to the enum, so
// the order here must match SlideMode.
constexpr const char* mode_labels[3] = {"one", "all", "all-in-order"};
constexpr const char* refresh_labels[3] = {"nothing", "address", "all"};

} // namespace

bool set_up_slide(const PanelData& panel, SlideDirection direction) {
    SlideState& state = slide_state();
    // Cleared before anything can fail, so an abandoned setup leaves no usable slide; modes
    // already answered are still kept as the next starting choices.
    state.set_up = false;
    if (!any_slide_matcher_set()) {
        show_status("no matching expressions set");
        return false;
    }
    const bool forward = direction == SlideDirection::forward;
    int mode = int(state.mode);
    if (!choose(forward ? "slide forwards until match: " : "slide backwards until match: ",
                mode_labels, mode)) {
        show_status("aborted");
        return false;
    }
    state.mode = SlideMode(mode);
    int refresh = int(state.refresh);
    if (!choose("refreshing: ", refresh_labels, refresh)) {
        show_status("aborted");
        return false;
    }
    state.refresh = SlideRefresh(refresh);

    char text[limit_text_max + 1];
    move_to_row(2);
    if (!prompt_text(forward ? "scan forwards until address (~0 is the default): "
                             : "scan backwards until address (0 is the default): ",
                     text, limit_text_max)) {
        show_status("aborted");
        return false;
    }
    // An empty answer becomes the default as text, so it goes through the same evaluation as a
    // typed one.
    if (text[0] == '\0') std::strcpy(text, forward ? "~0" : "0");
    uint64_t limit = 0;
    const uint64_t dot = panel.address;
    if (!evaluate_text(text, true, limit, &dot)) return false;
    // The panel's address is the near end of the range and the typed limit the far end. From
    // 0x1000 with limit 0x2000, forwards gives lower 0x1000 and upper 0x2000; backwards with limit
    // 0 gives 0 and 0x1000.
    state.lower = forward ? panel.address : limit;
    state.upper = forward ? limit : panel.address;
    state.set_up = true;
    return true;
}
