// Running a slide: step, test, redraw as asked, until a match, the limit
// or Esc.

#include <cstdint>

#include "base/hooks.h"
#include "base/settings.h"
#include "browse/panel_data.h"
#include "browse/slide.h"
#include "browse/slide_draw.h"
#include "tui/screen.h"

namespace {

// The signed step towards the limit, or false when it would pass it.
bool next_delta(uint64_t address, SlideDirection direction, int64_t& delta) {
    const SlideState& state = slide_state();
    const uint64_t step = settings().step_delta;
    if (direction == SlideDirection::forward) {
        if (address > UINT64_MAX - step || address + step > state.upper) return false;
        delta = int64_t(step);
    } else {
        if (address < step || address - step < state.lower) return false;
        delta = int64_t(0 - step);
    }
    return true;
}

SlideEnd finish(SlideEnd end) {
    switch (end) {
    case SlideEnd::found:
        show_status("found a match");
        break;
    case SlideEnd::not_found:
        show_status("not found");
        break;
    case SlideEnd::interrupted:
        show_status("interrupted");
        break;
    }
    return end;
}

} // namespace

SlideEnd run_slide(PanelData& panel, SlideDirection direction) {
    const SlideState& state = slide_state();
    show_status("power address sliding...");
    refresh_screen();
    while (!interrupted()) {
        int64_t delta = 0;
        if (!next_delta(panel.address, direction, delta)) return finish(SlideEnd::not_found);
        panel.step(delta);
        if (slide_lines_match(panel, state.mode)) return finish(SlideEnd::found);
        // A step of 0 never reaches another address: without a match at
        // once there is none.
        if (delta == 0) return finish(SlideEnd::not_found);
        switch (state.refresh) {
        case SlideRefresh::nothing:
            break;
        case SlideRefresh::address:
            draw_slide_title(panel);
            refresh_screen();
            break;
        case SlideRefresh::all:
            draw_slide_panel(panel);
            refresh_screen();
            break;
        }
    }
    return finish(SlideEnd::interrupted);
}
