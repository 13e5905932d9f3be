// The statements of an initialisation file.

#include <memory>

#include "defs/messages.h"
#include "defs/parser.h"

// Reads an initialisation file as a run of statements and enters the resulting defs, maps,
// alignments, variables and macros where later statements can find them. parse_file loads the
// first symbol; parse_statements then picks a handler by the current symbol until the input ends,
// and an include runs the same loop again for its file. Each handler starts on its keyword and
// leaves the symbol after the statement current. The first failure ends the run, but what earlier
// statements entered stays.
bool Parser::parse_file() {
    advance();
    return parse_statements();
}

/* statements -> { include | def | map | align | set | unset | defm | attribute } EOF */
bool Parser::parse_statements() {
    for (;;) {
        bool ok;
        switch (kind()) {
        case k_eof:
            // Input that was cut counts as a failure even if every statement before the end was
            // good.
            return !diagnostics_.source_cut();
        case k_include:
        case k_tryinclude:
            ok = include_statement();
            break;
        case k_def:
            ok = def_statement();
            break;
        case k_map:
            ok = map_statement();
            break;
        case k_align:
            ok = align_statement();
            break;
        case k_set:
            ok = set_statement();
            break;
        case k_unset:
            ok = unset_statement();
            break;
        case k_defm:
            ok = defm_statement();
            break;
        default:
            ok = accept_attribute_statement();
            if (!ok) report_expected("map, def, include, set, unset, align, attribute or defm");
            break;
        }
        if (!ok) return false;
    }
}

/* def -> DEF id [ NOCODE ] [ ( BE | LE ) text ] body */
bool Parser::def_statement() {
    advance();
    std::string name;
    if (!parse_id(name)) return false;
    if (find_def(name)) {
        report_error(name + msg_multiply_defined);
        return false;
    }
    bool nocode = accept(k_nocode);
    // Owned here until add_def, so each early return frees the unfinished def and no lookup can
    // meet it.
    auto d = std::make_unique<Defn>(SharedStr(name.data(), name.size()));
    if (at(k_be) || at(k_le)) {
        d->order_big = at(k_be);
        advance();
        std::string text;
        if (!parse_text(text)) return false;
        d->order_text = SharedStr(text.data(), text.size());
        // The byte order hangs on a text, so the layout steps must be kept even if all the offsets
        // are fixed.
        d->follows_data = true;
    }
    uint64_t offset = 0;
    if (!parse_body(d.get(), offset)) return false;
    // Without any dependence on data the fixed offsets suffice and the steps are dropped. This has
    // to wait for the body, whose fields may set the flag.
    if (!d->follows_data) d->steps = {};
    widen_field_names(d.get());
    Defn* added = d.release();
    add_def(added);
    if (nocode) add_nocode_def(added);
    return true;
}

/* map -> MAP id [ ADD ] "{" { maplet } "}" */
bool Parser::map_statement() {
    advance();
    std::string name;
    if (!parse_id(name)) return false;
    Map* m = find_map(name);
    // With `add` the map must exist already; without it the name must be new.
    if (at(k_add)) {
        if (!m) {
            report_error(name + " undefined");
            return false;
        }
        advance();
    } else {
        if (m) {
            report_error(name + msg_multiply_defined);
            return false;
        }
        // Added before its body, so that the body may already use it.
        m = new Map(SharedStr(name.data(), name.size()));
        add_map(m);
    }
    if (!expect(k_lbrace)) return false;
    // Numbering starts at 0 for each statement, also when `add` extends a map that has maplets.
    uint64_t counter = 0;
    while (!at(k_rbrace))
        if (!parse_maplet(m, counter)) return false;
    return expect(k_rbrace);
}

/* maplet -> text [ SUPPRESS ] expression [ ":" expression ] */
bool Parser::parse_maplet(Map* m, uint64_t& counter) {
    std::string name;
    if (!parse_text(name)) return false;
    int32_t suppressed = accept(k_suppress) ? 1 : 0;
    uint64_t value = 0, mask = ~uint64_t{0};
    // `.` is one more than the previous value. After maplets with values `.`, `.` and 8, a further
    // `.` gives 0, 1, 8 and 9.
    if (!evaluate_with_dot(value, counter)) return false;
    // In the mask `.` is the value just read, so `4:.` gives mask 4. Without a colon all 64 bits
    // count.
    if (accept(k_colon) && !evaluate_with_dot(mask, value)) return false;
    m->maplets.append(new Maplet(SharedStr(name.data(), name.size()), value, mask, suppressed));
    counter = value + 1;
    return true;
}

/* align -> ALIGN ( N8 ... N64 | DEF | "{" | "}" ) expression */
bool Parser::align_statement() {
    advance();
    int index;
    if (kind() >= k_n8 && kind() <= k_n64)
        index = align_n8 + int(kind() - k_n8);
    else if (at(k_def))
        index = align_def;
    else if (at(k_lbrace))
        index = align_open;
    else if (at(k_rbrace))
        index = align_close;
    else {
        report_expected("n8, n16, ..., def, { or }");
        return false;
    }
    advance();
    uint64_t value = 0;
    if (!evaluate_plain(value)) return false;
    // Refused before it is stored, because align_up divides by the table's entries. Fields copy
    // their alignment as they are read, so a change affects only later ones.
    if (value == 0) {
        report_error(msg_strange_alignment);
        return false;
    }
    alignments[index] = value;
    return true;
}

/* set -> SET id expression */
bool Parser::set_statement() {
    advance();
    std::string name;
    if (!parse_id(name)) return false;
    // A variable is never overwritten; unset it first to give it a new value.
    if (find_var(name)) {
        report_error(name + msg_multiply_defined);
        return false;
    }
    uint64_t value = 0;
    if (!evaluate_plain(value)) return false;
    // Added after its expression has been evaluated, so the expression cannot refer to the new
    // name.
    add_var(new Var(SharedStr(name.data(), name.size()), value));
    return true;
}

/* unset -> UNSET id */
bool Parser::unset_statement() {
    advance();
    std::string name;
    if (!parse_id(name)) return false;
    // Unsetting an unknown name is no error, so a file may do it before a set as a precaution.
    if (Var* v = find_var(name)) remove_var(v);
    return true;
}

/* defm -> DEFM id [ "(" id { "," id } ")" ] { symbol } ENDM */
bool Parser::defm_statement() {
    advance();
    std::string name;
    if (!parse_id(name)) return false;
    if (find_macro(name)) {
        report_error(name + msg_multiply_defined);
        return false;
    }
    auto m = std::make_unique<Macro>(SharedStr(name.data(), name.size()));
    if (at(k_lparen)) {
        do {
            advance();
            std::string param;
            if (!parse_id(param)) return false;
            m->params.append(new Parameter(SharedStr(param.data(), param.size())));
        } while (at(k_comma));
        if (!expect(k_rparen)) return false;
    }
    // Nested defm ... endm pairs are stored as they stand.
    int nesting = 0;
    int count = 0;
    // An inner defm raises the nesting to 1 and its endm lowers it to 0; both are stored, and the
    // next endm closes this macro. End of input also stops the loop, and the final expect then
    // fails.
    while (!at(k_eof) && !(at(k_endm) && nesting == 0)) {
        // Counts every stored symbol, nested definitions included, so a forgotten endm cannot
        // collect an unlimited body.
        if (++count > macro_body_max) {
            report_error("body of macro " + name + " too long");
            return false;
        }
        // A call inside the body that could not be expanded has been
        // reported; storing it would only fail later, far from the cause.
        if (at(k_bad_macro)) return false;
        if (at(k_defm))
            ++nesting;
        else if (at(k_endm))
            --nesting;
        m->body.append(new Sym(sym_));
        advance();
    }
    add_macro(m.release());
    return expect(k_endm);
}
