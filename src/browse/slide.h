#pragma once
// Power address sliding: a data panel steps by step_delta until the text of
// its lines matches the slide matchers, within limits that the last set-up
// gave. The modes and limits are process-wide, shared by every panel.

#include <cstdint>

class Panel;
class PanelData;

// The values are the indices of the options offered.
enum class SlideMode { one = 0, all = 1, all_in_order = 2 };
enum class SlideRefresh { nothing = 0, address = 1, all = 2 };
enum class SlideDirection { backward, forward };

struct SlideState {
    SlideMode mode = SlideMode::all;
    SlideRefresh refresh = SlideRefresh::address;
    uint64_t lower = 0;
    uint64_t upper = 0;
    bool set_up = false;
};

SlideState& slide_state();
// Back to the state at start-up.
void reset_slide_state();

// Asks for the modes and the far limit; false with its message when no
// matcher is set, a question is abandoned or the limit does not evaluate.
bool set_up_slide(const PanelData& panel, SlideDirection direction);

enum class SlideEnd { found, not_found, interrupted };

// Steps the panel until a match, the limit or Esc, and shows which.
SlideEnd run_slide(PanelData& panel, SlideDirection direction);

// Whether the panel's lines match the set slide matchers in `mode`; never
// when no matcher is set.
bool slide_lines_match(const Panel& panel, SlideMode mode);
bool any_slide_matcher_set();
