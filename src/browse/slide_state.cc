/*
 * Holds the one slide state that all callers share, built on first use.
 */
#include "browse/slide.h"

SlideState& slide_state() {
    static SlideState state;
    return state;
}

void reset_slide_state() {
    slide_state() = SlideState{};
}
