/*
 * Supplies the fixed texts that evaluation reports through the parser, some as whole messages and
 * some as pieces to be joined around names. A piece carries its own inner spaces and quotes, so
 * changing one means checking the places that join it.
 */
#pragma once
// Diagnostic texts of expressions and field paths.

inline constexpr const char msg_bad_expression[] = "bad number or numeric expression";
inline constexpr const char msg_not_valid[] = " is not valid";
inline constexpr const char msg_dot_not_valid[] = ". is not valid here";
inline constexpr const char msg_valof_not_appropriate[] = "valof used when not appropriate";
inline constexpr const char msg_not_unique_maplet[] =
    "\" does not uniquely identify a maplet in map ";
// subfield_path_value puts a quote and the name before this and the def's name after it: "len"
// does not uniquely identify a field in def head.
inline constexpr const char msg_not_unique_field[] =
    "\" does not uniquely identify a field in def ";
inline constexpr const char msg_expected_type[] = "expected n8, n16, ... in memory reference";
inline constexpr const char msg_fetch_failed[] = "unable to fetch from address in [ ] expression";
inline constexpr const char msg_search_unreadable[] = "couldn't read memory in [[ ]] expression";
inline constexpr const char msg_search_not_found[] = "couldn't find pattern in [[ ]] expression";
inline constexpr const char msg_strlen_unreadable[] = "couldn't read memory in strlen expression";
// A string with no zero byte anywhere in the address space.
inline constexpr const char msg_strlen_endless[] = "no end of string in strlen expression";
inline constexpr const char msg_no_symbol[] = "can't convert address to symbol+offset";
inline constexpr const char msg_sum_failed[] = "unable to fetch from memory in sum/xor function";
// Beyond expr_nesting_max levels of nested operands.
inline constexpr const char msg_expression_too_deep[] = "expression nested too deeply";

// Field paths.
inline constexpr const char msg_field_nesting[] = "too much nesting of evaluation of field values";
// report_in_def builds quote, name, this, def name and then one of the tails below, as in "next"
// from within def node is a null pointer.
inline constexpr const char msg_from_within_def[] = "\" from within def ";
inline constexpr const char msg_needs_subfield[] = " needs .subfield";
inline constexpr const char msg_not_numeric[] = " is not numeric";
inline constexpr const char msg_cant_be_evaluated[] = " can't be evaluated";
inline constexpr const char msg_not_a_pointer[] = " isn't a pointer";
inline constexpr const char msg_undefined_target[] = " points to undefined def";
inline constexpr const char msg_null_pointer[] = " is a null pointer";
inline constexpr const char msg_bad_nested_name[] = "bad nested field name";
// Chosen over msg_cant_be_evaluated when field_place sets `later`.
inline constexpr const char msg_placed_later[] = " comes later in the layout";
