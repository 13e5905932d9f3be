/*
 * Builds the panels that show memory as members, elements or code, and passes new panels to the
 * session. The builders are reached through the shared panel_makers table, so install_panel_makers
 * has to run before a data command uses them. Each returns a panel made with new, and discard is
 * the matching delete.
 */
#include "browse/panel_opening.h"

#include "base/hooks.h"
#include "browse/panel_data_code.h"
#include "browse/panel_data_elems.h"
#include "browse/panel_data_members.h"
#include "expr/instance_layout.h"
#include "tui/panel_makers.h"

#include <string>

namespace {

Panel* make_members(uint64_t address, Defn* def) {
    return new PanelDataMembers(address, def);
}

// An array of `count` instances that belongs to no def; the panel keeps its
// own copy of it.
Panel* make_elements(uint64_t address, Defn* def, uint64_t count) {
    Field array;
    array.type = ft_def;
    array.def = def;
    array.count = count;
    array.element_size = def->size;
    array.name = SharedStr((std::string(def->name.c_str()) + " array").c_str());
    FieldPlace place = fixed_place(array, address);
    if (def->follows_data) {
        // Instances one after another, each as long as its own layout.
        LayoutScope layouts;
        place.starts.clear();
        uint64_t a = address;
        for (uint64_t i = 0; i < count; ++i) {
            // Past this many instances the walk stops, and the place is marked as having more.
            if (i == walked_elements_max) {
                place.more = true;
                break;
            }
            auto layout = instance_layout(*def, a);
            place.starts.push_back(a);
            place.sizes.push_back(layout->size);
            // Sizes 8, 12 and 4 from address 100 give starts 100, 108 and 120. An instance with a
            // layout message, or whose end overflows the address, is still listed but ends the
            // walk.
            if (!layout->message.empty() || __builtin_add_overflow(a, layout->size, &a)) break;
        }
        place.count = place.starts.size();
    }
    return new PanelDataElems(&array, place, address);
}

Panel* make_code(uint64_t address) {
    return new PanelDataCode(address);
}

void discard(Panel* panel) {
    delete panel;
}

} // namespace

void install_panel_makers() {
    panel_makers() = PanelMakers{make_members, make_elements, make_code, discard};
}

void open_panel(Panel* panel) {
    if (hooks().push_panel) {
        hooks().push_panel(panel);
    } else {
        delete panel;
    }
}
