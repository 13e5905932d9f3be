/*
 * Builds a disassembly listing by walking a cursor up from the start address. At each position a
 * nocode field that covers it becomes a member line; otherwise an instruction is decoded. Either
 * way the cursor moves past the bytes just shown, and the walk ends with a text line giving the
 * reason.
 */
#include "browse/panel_data_code.h"

#include <cstring>

#include "base/settings.h"
#include "browse/columns.h"
#include "browse/line_datum_code.h"
#include "browse/line_datum_fl_member.h"
#include "browse/line_datum_text.h"
#include "sym/dis_ext.h"
#include "sym/sym_table.h"

// An address below a field fails the same unsigned test: offset 0x100 and address 0xff give 2^64 -
// 1, which is not below the field's size.
Field* nocode_field_at(uint64_t address) {
    ListIter it(def_tables().nocode_defs);
    for (void* ref = it.first_ref(); ref; ref = it.next_ref()) {
        for (Field* f : static_cast<Defn*>(ref)->fields) {
            // Measured from the field's start, so that a field reaching the
            // top of the address space still covers its last bytes.
            if (address - f->offset < f->count * f->element_size) return f;
        }
    }
    return nullptr;
}

namespace {

// Both addresses have a symbol, and not the same one.
bool symbol_changes(uint64_t start, uint64_t at) {
    const char* a = nullptr;
    const char* b = nullptr;
    uint64_t offset = 0;
    return sym_table().find_by_address(start, a, offset) &&
           sym_table().find_by_address(at, b, offset) && std::strcmp(a, b) != 0;
}

} // namespace

PanelDataCode::PanelDataCode(uint64_t address, bool empty)
    : Cloneable<PanelDataCode, PanelData>(address) {
    if (empty) return;
    const uint32_t max_lines = settings().max_lines;
    DisExt* ext = dis_ext();
    char text[zvdis_text_max + 1];
    uint64_t c = address;
    for (uint32_t i = 0;; ++i) {
        if (i == max_lines) {
            add_line(new LineDatumText("... more"));
            return;
        }
        if (settings().disasm_stop_on_symbol && symbol_changes(address, c)) {
            add_line(new LineDatumText("... new symbol"));
            return;
        }
        if (Field* f = nocode_field_at(c)) {
            add_line(new LineDatumFlMember(f->offset, 0, f));
            // The cursor goes to the field's end even if it stood inside the field: with 8 bytes
            // at 0x100 and c at 0x104, the line shows 0x100 and c becomes 0x108.
            c = f->offset + f->count * f->element_size;
            continue;
        }
        uint64_t length = 0;
        if (!ext || !ext->disassemble(c, length, text)) {
            add_line(new LineDatumText("... can't fetch data"));
            return;
        }
        // A length of zero would leave c where it is and repeat the same line until max_lines.
        if (length == 0) {
            add_line(new LineDatumText("... disassembly stops"));
            return;
        }
        add_line(new LineDatumCode(c, c - address, int64_t(length)));
        c += length;
    }
}

Panel* PanelDataCode::make_empty() const {
    auto* p = new PanelDataCode(address, true);
    p->owned_fields = owned_fields;
    return p;
}

SharedStr PanelDataCode::title_prefix() const {
    TextOut out;
    out.put("code at ");
    put_title_address(out, address);
    return out.shared();
}
