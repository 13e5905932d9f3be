/*
 * Shows one instruction and follows its references, asking the disassembler extension at every
 * call instead of keeping its answers. Without an extension the text ends in question marks, there
 * are no hints, and keys go straight to the base line.
 */
#include "browse/line_datum_code.h"

#include "browse/columns.h"
#include "browse/panel_data_code.h"
#include "browse/panel_opening.h"
#include "sym/dis_ext.h"
#include "tui/data_commands.h"

#include <string>

SharedStr LineDatumCode::text() const {
    TextOut out;
    put_address(out, address);
    put_offset(out, offset);
    put_length(out, uint64_t(length));
    char buf[zvdis_text_max + 1];
    uint64_t n = 0;
    DisExt* ext = dis_ext();
    if (ext && ext->disassemble(address, n, buf)) {
        out.put(buf);
    } else {
        out.put("???");
    }
    return out.shared();
}

SharedStr LineDatumCode::key_hints() const {
    DisExt* ext = dis_ext();
    if (!ext) return SharedStr();
    std::string hints;
    uint64_t target = 0;
    if (ext->code_reference(address, target)) hints += ", c";
    if (ext->data_reference(address, target)) hints += ", *";
    return SharedStr(hints.c_str());
}

int32_t LineDatumCode::handle_key(int key) {
    DisExt* ext = dis_ext();
    uint64_t target = 0;
    // The reference is looked up again here, since the hint may be out of date; without one the
    // key falls through to the base line.
    if (key == 'c' && ext && ext->code_reference(address, target)) {
        open_panel(new PanelDataCode(target));
        return 1;
    }
    if (key == '*' && ext && ext->data_reference(address, target)) {
        show_def_at(target);
        return 1;
    }
    return LineDatum::handle_key(key);
}
