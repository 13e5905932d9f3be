/*
 * Keeps the one shared table of panel builders and passes built panels to the push hook or to
 * discard.
 */
#include "tui/panel_makers.h"

#include "base/hooks.h"

PanelMakers& panel_makers() {
    static PanelMakers makers;
    return makers;
}

bool push_built_panel(Panel* panel) {
    if (!panel) return false;
    if (hooks().push_panel) {
        hooks().push_panel(panel);
    } else if (panel_makers().discard) {
        panel_makers().discard(panel);
    }
    return true;
}
