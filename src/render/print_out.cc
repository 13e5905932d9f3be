/*
 * Prints a starting panel's lines to standard output and reports whether that succeeded.
 */
#include "render/print_out.h"

#include <cstdio>
#include <iostream>
#include <memory>

#include "browse/panel_data.h"
#include "browse/start_panel.h"

bool print_definition(Defn* def, uint64_t address, Field* field, int start_detail) {
    std::unique_ptr<PanelData> panel(make_start_panel(def, address, field, start_detail));
    panel->print_lines(std::cout, true);
    panel.reset();
    // Flushed before the tests, so that a failed buffered write counts.
    std::cout.flush();
    return !std::cout.fail() && !std::ferror(stdout);
}
