#include "defs/parser.h"

#include <ostream>

#include "defs/messages.h"

Parser::Parser(std::istream& input, std::ostream& messages, const char* name)
    : diagnostics_(&messages), lexer_(input, diagnostics_, name ? name : "") {
    for (auto& a : alignments) a = 1;
    lexer_.directives().define_predefined();
}

Parser::Parser(std::string_view text) : lexer_(text, diagnostics_) {
    for (auto& a : alignments) a = 1;
    lexer_.directives().define_predefined();
}

Parser::~Parser() {
    // An expansion abandoned by a failed parse would leave its macro
    // disabled for every later expression: release the pending markers.
    auto release = [](const Sym& s) {
        if (s.kind != k_macro_end) return;
        if (Macro* m = find_macro(s.name())) m->expanding = 0;
    };
    release(sym_);
    for (const Sym* s : lexer_.pushed_back()) release(*s);
}

// A loop, not a recursion: expansions that begin with a call, or are
// empty, follow one another without nesting.
void Parser::settle() {
    for (;;) {
        if (sym_.kind == k_macro_end) {
            end_of_expansion();
            continue;
        }
        if (sym_.kind != k_ident) return;
        Macro* m = find_macro(sym_.name());
        if (!m || m->expanding) return;
        expand_macro(m);
    }
}

void Parser::push_back(const Sym& sym) {
    lexer_.unread_symbol(sym_);
    sym_ = sym;
}

void Parser::report(const char* prefix, std::string_view text) {
    lexer_.report(prefix, text);
}

void Parser::report_error(std::string_view text) {
    report(msg_error, text);
}

void Parser::report_warning(std::string_view text) {
    report(msg_warning, text);
}

void Parser::report_expected(std::string_view what) {
    std::string text = msg_expected;
    text.append(what);
    text.append(msg_found);
    text.append(text_form(sym_));
    report_error(text);
}

void Parser::report_expected_kind(uint32_t k) {
    report_expected(kind_name(k));
}

bool is_attribute_keyword(uint32_t k) {
    switch (k) {
    case k_asc:
    case k_ebc:
    case k_bin:
    case k_oct:
    case k_dec:
    case k_hex:
    case k_time:
    case k_sym:
    case k_signed:
    case k_unsigned:
    case k_be:
    case k_le:
    case k_rel:
    case k_abs:
    case k_mul:
    case k_nomul:
    case k_null:
    case k_nonull:
    case k_seg:
    case k_noseg:
    case k_code:
    case k_nocode:
    case k_lj:
    case k_nolj:
    case k_glue:
    case k_noglue:
    case k_zterm:
    case k_nozterm:
        return true;
    default:
        return false;
    }
}

bool apply_attribute_keyword(uint32_t k, uint32_t& flags) {
    struct Effect {
        uint32_t set, clear;
    };
    Effect e;
    switch (k) {
    case k_asc:
        e = {attr_asc, attr_display_modes};
        break;
    case k_ebc:
        e = {attr_ebc, attr_display_modes};
        break;
    case k_bin:
        e = {attr_bin, attr_display_modes};
        break;
    case k_oct:
        e = {attr_oct, attr_display_modes};
        break;
    case k_dec:
        e = {attr_dec, attr_display_modes};
        break;
    case k_hex:
        e = {attr_hex, attr_display_modes};
        break;
    case k_time:
        e = {attr_time, attr_display_modes};
        break;
    case k_sym:
        e = {attr_sym, attr_display_modes};
        break;
    case k_signed:
        e = {attr_signed, 0};
        break;
    case k_unsigned:
        e = {0, attr_signed};
        break;
    case k_be:
        e = {attr_be, 0};
        break;
    case k_le:
        e = {0, attr_be};
        break;
    case k_rel:
        e = {attr_rel, 0};
        break;
    case k_abs:
        e = {0, attr_rel};
        break;
    case k_mul:
        e = {attr_mul, 0};
        break;
    case k_nomul:
        e = {0, attr_mul};
        break;
    case k_null:
        e = {attr_null, 0};
        break;
    case k_nonull:
        e = {0, attr_null};
        break;
    case k_seg:
        e = {attr_seg, 0};
        break;
    case k_noseg:
        e = {0, attr_seg};
        break;
    case k_code:
        e = {attr_code, 0};
        break;
    case k_nocode:
        e = {0, attr_code};
        break;
    case k_lj:
        e = {attr_lj, 0};
        break;
    case k_nolj:
        e = {0, attr_lj};
        break;
    case k_glue:
        e = {attr_glue, 0};
        break;
    case k_noglue:
        e = {0, attr_glue};
        break;
    case k_zterm:
        e = {attr_zterm, 0};
        break;
    case k_nozterm:
        e = {0, attr_zterm};
        break;
    default:
        return false;
    }
    flags = (flags & ~e.clear) | e.set;
    return true;
}
