/*
 * Fragments that callers join without adding separators, since each carries its own spaces and
 * commas: the parser's report_expected builds "Error: Expected X, found Y" from four of these
 * texts and two names.
 */
#pragma once
// Diagnostic texts of the definition language used in more than one place.

inline constexpr const char msg_error[] = "Error: ";
inline constexpr const char msg_warning[] = "Warning: ";
inline constexpr const char msg_expected[] = "Expected ";
inline constexpr const char msg_found[] = ", found ";
// Starts with a space so that the offending name can go directly before it.
inline constexpr const char msg_multiply_defined[] = " multiply defined";
inline constexpr const char msg_not_a_def[] = " is not a previously defined def";
inline constexpr const char msg_not_a_map[] = " is not a previously defined map";
inline constexpr const char msg_strange_alignment[] = "strange alignment";
inline constexpr const char msg_buffer_too_long[] = "buffer too long";
inline constexpr const char msg_too_many_includes[] = "Too many levels of source file inclusion";
inline constexpr const char msg_nesting_too_deep[] = "names and texts nested too deeply";
// Already includes the error prefix, unlike the other whole messages here, so passing it to
// Parser::report_error would give the prefix twice.
inline constexpr const char msg_line_too_long[] = "Error: line longer than 500 characters";
inline constexpr const char msg_count_text_count[] =
    "a field with a count text takes no other count";
inline constexpr const char msg_count_with_while[] = "count and while can't be used together";
inline constexpr const char msg_addr_with_at[] = "addr and at can't be used together";
inline constexpr const char msg_expr_elements[] = "expressions have no elements";
