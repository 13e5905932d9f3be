/*
 * Follows a chain of instances through one pointer field, with a line for each instance. The
 * constructor finds the def and makes a single field for all the lines to share. It then repeats
 * the same steps: check the limits, add the line, place and read the link in that instance, and go
 * on to the address it gives. The walk ends with a text line telling why.
 */
#include "browse/panel_data_lelems.h"

#include <cstring>
#include <unordered_set>

#include "base/number_text.h"
#include "base/settings.h"
#include "browse/columns.h"
#include "browse/line_datum_fl_lelem.h"
#include "browse/line_datum_text.h"
#include "expr/field_value.h"

namespace {

// A note ending the list: the text and an address in hex.
LineDatumText* note_at(const char* text, uint64_t address) {
    TextOut out;
    out.put(text);
    char buf[24];
    // format_hex returns the end of the digits, so the difference is their count and buf needs no
    // terminator.
    out.put(buf, std::size_t(format_hex(buf, address, settings().address_bits) - buf));
    return new LineDatumText(out.shared());
}

} // namespace

PanelDataLelems::PanelDataLelems(uint64_t address, const Field* link, uint16_t detail)
    : Cloneable<PanelDataLelems, PanelData>(address) {
    copy_panel_name(link_name, link->name);
    // The list's def holds the link; a link field made outside a def names
    // it as its target.
    Defn* def = link->parent ? link->parent : find_def(link->target_name.c_str());
    if (!def) {
        add_line(new LineDatumText("... can't find datatype definition"));
        return;
    }
    std::size_t n = std::strlen(def->name.c_str());
    if (n > panel_name_max) n = panel_name_max;
    std::memcpy(def_name, def->name.c_str(), n);
    def_name[n] = '\0';

    Field* instance =
        own(new Field(0, 1, ft_def, link->bits, def->size, def, 0, SharedStr(), SharedStr(), 0, 1,
                      nullptr, SharedStr(), detail, link->width, SharedStr()));
    const uint32_t max_lines = settings().max_lines;
    // Far cheaper than the linear search over every earlier address when
    // max_lines is large; the set never holds more than max_lines entries.
    std::unordered_set<uint64_t> visited;
    uint64_t a = address;
    for (uint32_t i = 0;; ++i) {
        // Tested before the loop check: with max_lines 2 and a chain 0x100, 0x200, 0x100, the list
        // ends in "... more", not in "... looped back to".
        if (i == max_lines) {
            add_line(new LineDatumText("... more"));
            return;
        }
        if (!visited.insert(a).second) {
            add_line(note_at("... looped back to ", a));
            return;
        }
        // Added before the link is read, so an instance whose link is unreadable or null is still
        // listed.
        add_line(new LineDatumFlLelem(a, i, instance));
        FieldPlace place;
        bool later;
        const bool placed = field_place(*def, a, *link, place, later) && place.present;
        // The declared offset is only a fallback for the note below: when the link is not placed,
        // the condition stops before reading a value there.
        const uint64_t link_address = placed ? place.address : a + link->offset;
        uint64_t value = 0;
        if (!placed || !field_value(*link, link_address, a, place.order, value)) {
            add_line(note_at("... can't fetch value at ", link_address));
            return;
        }
        // With attr_null set, a zero value is followed like any other pointer value.
        if (value == 0 && !(link->flags & attr_null)) {
            add_line(note_at("... can't follow null pointer at ", link_address));
            return;
        }
        a = pointer_target(*link, value, def, link_address);
    }
}

PanelDataLelems::PanelDataLelems(const PanelDataLelems& other, EmptyCopy e)
    : Cloneable<PanelDataLelems, PanelData>(other, e) {
    std::memcpy(def_name, other.def_name, sizeof def_name);
    std::memcpy(link_name, other.link_name, sizeof link_name);
}

SharedStr PanelDataLelems::title_prefix() const {
    TextOut out;
    out.put("list of ");
    out.put(def_name);
    out.put(" linked by ");
    out.put(link_name);
    out.put(" at ");
    put_title_address(out, address);
    return out.shared();
}
