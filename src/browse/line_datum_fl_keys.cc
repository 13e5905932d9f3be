// The key hints and keys of field lines. Every change is made on the Field,
// so all lines showing it follow.

#include "base/settings.h"
#include "base/words.h"
#include "browse/line_datum_fl.h"
#include "browse/panel_data_code.h"
#include "browse/panel_data_elems.h"
#include "browse/panel_data_lines.h"
#include "browse/panel_data_map.h"
#include "browse/panel_data_members.h"
#include "browse/panel_opening.h"
#include "defs/model_tables.h"
#include "expr/evaluate.h"
#include "expr/field_value.h"
#include "expr/store_field.h"
#include "sym/dis_ext.h"
#include "tui/byte_range_commands.h"
#include "tui/data_commands.h"
#include "tui/key_codes.h"
#include "tui/prompts.h"
#include "tui/screen.h"

#include <string>

namespace {

constexpr int answer_max = 100;

bool is_enter(int key) {
    return key == key_enter || key == '\n';
}

// A key that sets one display mode, and what it says.
struct ModeKey {
    int key;
    uint32_t mode;
    const char* message;
};

constexpr ModeKey buffer_mode_keys[] = {
    {'a', attr_asc, "display buffer in ASCII"},
    {'e', attr_ebc, "display buffer in EBCDIC"},
    {'h', attr_hex, "display buffer in hex"},
};

constexpr ModeKey number_mode_keys[] = {
    {'a', attr_asc, "display number in ASCII"},
    {'e', attr_ebc, "display number in EBCDIC"},
    {'b', attr_bin, "display number in binary"},
    {'o', attr_oct, "display number in octal"},
    {'d', attr_dec, "display number in decimal"},
    {'h', attr_hex, "display number in hex"},
    {'k', attr_time, "display number as seconds since epoch"},
    {'y', attr_sym, "display number symbolic"},
    {'m', attr_map, "display number via mapping table"},
};

// True means the key was found in the table and is used up, even if the mode stayed as it was;
// false lets the caller try its other keys.
template <std::size_t N> bool set_mode(Field& f, const ModeKey (&table)[N], int key) {
    for (const ModeKey& row : table) {
        if (row.key != key) continue;
        // Without a map the m key does nothing, quietly.
        if (row.mode == attr_map && !f.map) return true;
        f.flags = with_display_mode(f.flags, row.mode);
        show_status(row.message);
        return true;
    }
    return false;
}

// False means the user broke off, which the status line then already says, so callers need only
// return. An empty answer still counts as given.
bool ask(const char* prompt, char (&answer)[answer_max + 1]) {
    if (prompt_text(prompt, answer, answer_max)) return true;
    show_status("aborted");
    return false;
}

// A text of blanks alone comes back empty, which retype_pointer takes as a request to clear the
// pointer.
std::string trimmed(const char* text) {
    std::string s = skip_space(text);
    while (!s.empty() && is_space_char(s.back())) s.pop_back();
    return s;
}

bool has_flag(const Field& f, uint32_t flag) {
    return (f.flags & flag) != 0;
}

// Breaking off sets consumed to 0, so the key is reported as unused and the field keeps its old
// check. Callers must pass consumed in as 1, since the other paths leave it alone.
void ask_validity_check(Field& f, int32_t& consumed) {
    char answer[answer_max + 1];
    if (!ask("validity check (or blank): ", answer)) {
        consumed = 0;
        return;
    }
    f.valid_text = SharedStr(answer);
    // A new text is only stored and attr_valid stays as it was, so a check that was off needs the
    // v key. A blank answer clears the flag as well, so no check stays enabled without a text.
    if (*answer) {
        show_status("validity check defined");
    } else {
        f.flags &= ~attr_valid;
        show_status("validity check removed");
    }
}

void toggle_validity_check(Field& f) {
    if (has_flag(f, attr_valid)) {
        // The text is kept, so the next press can enable the same check again.
        f.flags &= ~attr_valid;
        show_status("validity check disabled");
    } else if (f.valid_text.length() != 0) {
        f.flags |= attr_valid;
        show_status("validity check enabled");
    } else {
        show_status("no validity check defined");
    }
}

void ask_width(Field& f) {
    char answer[answer_max + 1];
    if (!ask("width: ", answer)) return;
    // An empty answer sets the width to 0, while an expression that fails to evaluate leaves the
    // old width.
    if (!*answer) {
        f.width = 0;
        return;
    }
    uint64_t width = 0;
    if (!evaluate_text(answer, true, width)) return;
    // Limited before the narrowing to 16 bits; a plain cast would turn 65537 into 1.
    f.width = uint16_t(width > field_width_max ? field_width_max : width);
}

// Where a key acts: the field's place in its instance.
struct Site {
    uint64_t address, base;
    ByteOrder order;
};

void ask_new_value(const Field& f, const Site& at) {
    const uint64_t address = at.address;
    // An expression field is computed, so there are no bytes to store into.
    if (f.type == ft_expr) {
        show_status("can't change expression");
        return;
    }
    char answer[answer_max + 1];
    if (!ask("new value: ", answer)) return;
    uint64_t old_value = 0;
    // The old value is read after the prompt and handed to the evaluator with the answer, so a
    // failed read stops the change before anything is written.
    if (!field_value(f, address, at.base, at.order, old_value)) {
        show_status("can't fetch old value");
        return;
    }
    uint64_t value = 0;
    // An answer that doesn't evaluate leaves the data untouched.
    if (!evaluate_text(answer, true, value, &old_value)) return;
    show_status(store_field_value(f, address, value, at.order) ? "applied changes"
                                                               : "can't apply changes");
}

void follow_pointer(const Field& f, const Site& at) {
    const uint64_t address = at.address;
    uint64_t value = 0;
    if (!field_value(f, address, at.base, at.order, value)) {
        show_status("can't fetch value");
        return;
    }
    // The field keeps only the target's name, so the def is looked up at each use and may no
    // longer be found.
    Defn* target = find_def(f.target_name.c_str());
    if (!target) {
        show_status("can't find datatype definition");
        return;
    }
    // Zero is followed only where the field is marked with attr_null.
    if (value == 0 && !has_flag(f, attr_null)) {
        show_status("can't follow null pointer");
        return;
    }
    // The raw value isn't used as the address directly: pointer_target derives it, given the
    // field's own address too.
    open_panel(new PanelDataMembers(pointer_target(f, value, target, address), target));
}

void retype_pointer(Field& f, int32_t& consumed) {
    char answer[answer_max + 1];
    if (!ask("def (or blank): ", answer)) {
        consumed = 0;
        return;
    }
    const std::string name = trimmed(answer);
    if (name.empty()) {
        // Only the flag goes; the target name stays behind but isn't followed while attr_ptr is
        // clear.
        f.flags &= ~attr_ptr;
        show_status("numeric field modified not to point to def");
        return;
    }
    // Looked up before the field is touched, so an unknown name changes nothing.
    Defn* target = find_def(name);
    if (!target) {
        show_status("unknown def");
        return;
    }
    f.target_name = target->name;
    f.flags |= attr_ptr;
    show_status("numeric field modified to point to def");
}

// The keys of buf fields; false when the key is not one of them.
bool buffer_key(Field& f, const FieldPlace& p, bool single, int key) {
    if (set_mode(f, buffer_mode_keys, key)) return true;
    if (key == 'z') {
        f.flags ^= attr_zterm;
        show_status(has_flag(f, attr_zterm) ? "display buffer until zero terminator"
                                            : "display buffer past zero terminator");
        return true;
    }
    // On an array the key is left unused, since one answer couldn't say which element it is for.
    if (key == '=' && single) {
        enter_new_bytes(p.address, p.element_size, has_flag(f, attr_zterm));
        return true;
    }
    return false;
}

// The keys of n8 to n64 and expr fields; 0 when the key is not one of them.
int32_t number_key(Field& f, const Site& at, bool single, int key) {
    const uint64_t address = at.address;
    if (set_mode(f, number_mode_keys, key)) return 1;
    if (key == 's' || key == 'u') {
        f.flags = key == 's' ? f.flags | attr_signed : f.flags & ~attr_signed;
        show_status(key == 's' ? "number is signed" : "number is unsigned");
        return 1;
    }
    if (key == 'g' || key == 'l') {
        // A single byte has no byte order, so the key is reported as unused.
        if (f.type == ft_n8) return 0;
        if (f.type == ft_expr) {
            show_status("expressions have no endianness of their own");
            return 1;
        }
        // An order imposed from the data takes the place of the field's own, so changing the flag
        // would have no visible effect here.
        if (at.order != ByteOrder::as_field) {
            show_status("the def takes its byte order from its data");
            return 1;
        }
        f.flags = key == 'g' ? f.flags | attr_be : f.flags & ~attr_be;
        show_status(key == 'g' ? "number is big-endian" : "number is little-endian");
        return 1;
    }
    if (key == '=' && single) {
        ask_new_value(f, at);
        return 1;
    }
    // An Enter on an array never gets this far, because handle_key has already opened the
    // elements.
    if (is_enter(key) && single && has_flag(f, attr_ptr)) {
        follow_pointer(f, at);
        return 1;
    }
    // Needs no attr_ptr: the value of any single number can be taken as an address.
    if (key == '*' && single) {
        uint64_t value = 0;
        if (field_value(f, address, at.base, at.order, value)) {
            show_def_at(value);
        } else {
            show_status("can't fetch value");
        }
        return 1;
    }
    if (key == 'c' && single && has_flag(f, attr_code) && dis_ext()) {
        uint64_t target = 0;
        if (code_address(f, address, at.base, at.order, target)) {
            open_panel(new PanelDataCode(target));
        } else {
            show_status("can't fetch value");
        }
        return 1;
    }
    if (key == 'M' && single && has_flag(f, attr_map) && f.map) {
        open_panel(new PanelDataMap(address, at.base, at.order, &f, f.map));
        return 1;
    }
    // Not limited to single values, because it changes the Field and so applies to all elements at
    // once.
    if (key == 'P') {
        int32_t consumed = 1;
        retype_pointer(f, consumed);
        return consumed;
    }
    return 0;
}

} // namespace

SharedStr LineDatumFl::key_hints() const {
    const Field& f = *field;
    const uint32_t max_depth = settings().max_depth;
    std::string hints;
    // With max_depth 8, detail 0 offers only +, details 1 to 7 offer both, and 8 offers only -.
    if (f.detail > 0 && f.detail < max_depth) {
        hints += ", +,-";
    } else if (f.detail < max_depth) {
        hints += ", +";
    } else if (f.detail > 0) {
        hints += ", -";
    }
    hints += ", t, w";
    // Judged from a place built with 0 and not from the line's address, whereas handle_key uses
    // the real place.
    const bool single = !shows_as_array(f, fixed_place(f, 0));
    if (f.type == ft_buf) {
        hints += ", a/e/h, z";
        if (single) hints += ", =";
    } else if (f.type == ft_def) {
        hints += ", Enter";
    } else {
        if (f.type != ft_n8 && f.type != ft_expr) hints += ", g/l";
        hints += ", s/u, a/e/b/o/d/h/k/y";
        if (f.map) hints += "/m";
        if (single) {
            hints += ", *";
            if (f.type != ft_expr) hints += ", =";
        }
        if (has_flag(f, attr_code) && single && dis_ext()) hints += ", c";
        // Enter has two meanings: it opens the elements of an array, or follows a single pointer.
        if (has_flag(f, attr_ptr) || !single) hints += ", Enter";
    }
    return SharedStr(hints.c_str());
}

namespace {
// The keys that read or change the field's data, or open panels on it.
bool is_data_key(int key) {
    // Keys left out, such as + or w, only change how the field is shown, so they also work on a
    // field that is absent or can't be laid out.
    switch (key) {
    case key_enter:
    case '\n':
    case key_delete:
    case key_delete_char:
    case key_insert:
    case 'E':
    case 'Z':
    case 't':
    case '=':
    case '*':
    case 'c':
    case 'M':
        return true;
    default:
        return false;
    }
}
} // namespace

// Tries the base line's tag key first, then turns away data keys without usable data, then handles
// Enter on arrays, the keys common to all fields, and last those of the field's type. The order
// matters, since a key taken early never reaches the later tables.
int32_t LineDatumFl::handle_key(int key) {
    if (LineDatum::handle_key(key)) return 1;
    Field& f = *field;
    LayoutScope layouts;
    const FieldPlace p = place();
    if ((p.failed || !p.present) && is_data_key(key)) {
        show_status(p.failed ? "the field can't be laid out" : "the field is absent");
        return 1;
    }
    const bool single = !shows_as_array(f, p);
    // Comes before the split by type, so an array of pointers or defs opens its elements first and
    // the Enter cases further on see single values only.
    if (is_enter(key) && !single) {
        open_panel(new PanelDataElems(&f, p, base));
        return 1;
    }
    const uint64_t address = p.address;
    // The whole extent, so copy, paste, zero and external editing act on all elements of an array.
    const uint64_t bytes = p.extent;
    const uint32_t max_depth = settings().max_depth;
    int32_t consumed = 1;
    switch (key) {
    case key_alt_letter('S'):
        f.flags ^= attr_suppress;
        show_status(has_flag(f, attr_suppress) ? "suppressed" : "no longer suppressed");
        return 1;
    case key_alt_letter('N'):
        // Sets the flag where Alt+S toggles it, so pressing it again changes nothing.
        f.flags |= attr_suppress;
        show_status("suppressed");
        return 1;
    case key_delete:
    case key_delete_char:
        copy_bytes(address, bytes);
        return 1;
    case key_insert:
        paste_bytes(address, bytes);
        return 1;
    case 'E':
        edit_bytes_externally(address, bytes);
        return 1;
    case 'Z':
        zero_bytes(address, bytes);
        return 1;
    case '+':
        // Detail stays between 0 and max_depth. If max_depth was lowered below the current detail,
        // + is refused while - still works.
        if (f.detail < max_depth) {
            ++f.detail;
            show_status("more detail");
        } else {
            show_status("no more detail allowed");
        }
        return 1;
    case '-':
        if (f.detail > 0) {
            --f.detail;
            show_status("less detail");
        } else {
            show_status("no less detail allowed");
        }
        return 1;
    case 't':
        open_panel(new PanelDataLines(address, bytes));
        return 1;
    case 'V':
        // Returns 0 after a broken-off prompt, unlike the width prompt, which counts as consumed
        // either way.
        ask_validity_check(f, consumed);
        return consumed;
    case 'v':
        toggle_validity_check(f);
        return 1;
    case 'w':
        ask_width(f);
        return 1;
    default:
        break;
    }
    if (f.type == ft_def) {
        // Number and buffer keys mean nothing on a def and are reported as unused, so the caller
        // can try them elsewhere.
        if (!is_enter(key)) return 0;
        open_panel(new PanelDataMembers(address, f.def));
        return 1;
    }
    if (f.type == ft_buf) return buffer_key(f, p, single, key) ? 1 : 0;
    // Passes on the order from the place just computed, since the line's own may have been
    // replaced by the instance's layout.
    return number_key(f, {address, base, p.order}, single, key);
}
