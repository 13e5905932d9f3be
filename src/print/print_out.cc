#include "print/print_out.h"

#include <cstdio>
#include <iostream>
#include <memory>
#include <unistd.h>

#include "base/assert.h"
#include "browse/panel_data.h"
#include "browse/start_panel.h"
#include "defs/model.h"

bool print_definition(Defn* def, uint64_t address, const Field* field, int start_detail) {
    ZV_ASSERT(def != nullptr);
    std::unique_ptr<PanelData> panel(make_start_panel(def, address, field, start_detail));
    // On a terminal every line shows as soon as it is made. Elsewhere a
    // write per line would be most of the print-out's time, and nothing
    // that reads the output can tell: it is flushed once the panel is done.
    panel->print_lines(std::cout, isatty(STDOUT_FILENO) == 1);
    panel.reset();
    std::cout.flush();
    return !std::cout.fail() && !std::ferror(stdout);
}
