/*
 * Passes a slide's redraws on to the panel's own drawing methods.
 */
#include "browse/slide_draw.h"

#include "browse/panel.h"

void draw_slide_title(const Panel& panel) {
    panel.draw_title();
}

void draw_slide_panel(const Panel& panel) {
    panel.draw_title();
    panel.draw_hints();
    panel.draw_lines();
}
