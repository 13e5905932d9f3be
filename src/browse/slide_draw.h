#pragma once
// What a slide redraws between steps, by refresh mode.

class Panel;

// Row 0, which shows the panel's address.
void draw_slide_title(const Panel& panel);
// The title, the hints and the line area.
void draw_slide_panel(const Panel& panel);
