#pragma once
// The parser of the definition language: statements, def bodies and the
// building blocks that expressions share. Recursive descent with one symbol
// of look-ahead and no error recovery; expressions are evaluated by
// evaluate() (expr/evaluate.h) as they are read.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

#include "defs/diagnostics.h"
#include "defs/lexer.h"
#include "defs/model.h"
#include "defs/sym.h"
#include "mem/bit_range.h"

// Entries of Parser::alignments.
enum AlignIndex : int {
    align_n8 = 0, // align_n8 + type code for n8 to n64
    align_def = 8,
    align_open = 9,   // start of a struct or union body
    align_close = 10, // end of a body
    align_count = 11,
};

// Recursion bounds: far beyond any real file, well inside the stack.
inline constexpr int body_nesting_max = 200;
inline constexpr int macro_nesting_max = 200;
inline constexpr int text_nesting_max = 200;
// Macros can grow text exponentially (each body naming an earlier macro
// twice): bodies and the symbols all expansions of one parse deliver are
// bounded, far beyond real files.
inline constexpr int macro_body_max = 10000;
inline constexpr uint64_t macro_expansion_symbols_max = 10000000;

struct AttributeKeyword;
struct FieldDecl;

class Parser {
  public:
    // A source stream; diagnostics are written through to `messages`. With a
    // name they read "name(line:col) ...", without one "...  ".
    Parser(std::istream& input, std::ostream& messages, const char* name = nullptr);
    // An unnamed in-memory text (an expression); not copied. Diagnostics
    // are collected: messages().
    explicit Parser(std::string_view text);
    Parser(const Parser&) = delete;
    Parser& operator=(const Parser&) = delete;
    ~Parser();

    // The expression context, set by evaluate() for one expression.
    const uint64_t* dot = nullptr; // not owned, may be null
    const Defn* def = nullptr;     // not owned, may be null
    uint64_t base = 0;
    // Times `.` has been read: tells an `at` member that moves from the
    // offset from one that names a place.
    uint64_t dot_reads = 0;

    // Symbols that macro expansions may deliver in this parse.
    uint64_t macro_symbol_budget = macro_expansion_symbols_max;

    // Alignment in bytes per AlignIndex, 1 initially; set by align statements.
    uint64_t alignments[align_count];

    // Symbol reading.
    const Sym& sym() const { return sym_; }
    uint32_t kind() const { return sym_.kind; }
    bool at(uint32_t k) const { return sym_.kind == k; }
    // The next symbol, macro calls expanded, end-of-expansion markers consumed.
    void advance() {
        lexer_.next_symbol(sym_);
        if (sym_.kind == k_ident || sym_.kind == k_macro_end) settle();
    }
    // `sym` becomes current; the old current symbol is read again next.
    void push_back(const Sym& sym);
    // advance() past `k` when it is current.
    bool accept(uint32_t k) {
        if (sym_.kind != k) return false;
        advance();
        return true;
    }
    [[nodiscard]] bool expect(uint32_t k) {
        if (accept(k)) return true;
        report_expected_kind(k);
        return false;
    }
    // A source cut at a line too long to read has been reported.
    [[nodiscard]] bool expect_end() {
        if (sym_.kind == k_eof) return !diagnostics_.source_cut();
        report_expected_kind(k_eof);
        return false;
    }

    // Diagnostics ("Error: ", "Warning: ", "Expected X, found Y").
    void report_error(std::string_view text);
    void report_warning(std::string_view text);
    void report_expected(std::string_view what);
    void report_expected_kind(uint32_t k);
    // The collected text of a parser without a message stream.
    const std::string& messages() const { return diagnostics_.text(); }

    // Building blocks; on failure they have reported why.
    // identifier { concat ( identifier | expr2id ( expression ) ) }
    [[nodiscard]] bool parse_id(std::string& out);
    // part { concat part }, part = string | hexstring | id2str(id) | expr2str(expr)
    [[nodiscard]] bool parse_string(std::string& out);
    // parse_string, then control and non-ASCII bytes replaced (reported).
    [[nodiscard]] bool parse_text(std::string& out);
    // ( string | hexstring ) { concat ( string | hexstring ) }, at most
    // `capacity` bytes; `count` gets the bytes used.
    [[nodiscard]] bool parse_bytes(uint8_t* buffer, std::size_t capacity, std::size_t& count);
    // bits ms : ls, against range.top; the current symbol is `bits`.
    [[nodiscard]] bool parse_bit_range(BitRange& range);
    // The symbol's address; after a warning "nosym" or all ones. Never fails.
    uint64_t symbol_address(std::string_view name);

    // Statements.
    // Statements until end of input; false at the first that fails.
    [[nodiscard]] bool parse_statements();
    // The first advance(), then parse_statements().
    [[nodiscard]] bool parse_file();
    // Def bodies (the def under construction, the current offset in and out).
    [[nodiscard]] bool parse_body(Defn* d, uint64_t& offset);
    [[nodiscard]] bool parse_member(Defn* d, uint64_t& offset);
    [[nodiscard]] bool parse_field(Defn* d, uint64_t& offset);
    // count, if, while or addr with its text; false and nothing read when
    // the current symbol begins none of them.
    [[nodiscard]] bool at_layout_attribute() const;
    [[nodiscard]] bool parse_layout_attribute(FieldDecl& f);

    // Start-up options, before the first advance().
    void add_include_dir(std::string_view dirs) { lexer_.add_include_dir(dirs); }
    void define_symbol(std::string_view name) { lexer_.define_symbol(name); }

    Lexer& lexer() { return lexer_; }

  private:
    [[nodiscard]] bool def_statement();
    [[nodiscard]] bool map_statement();
    [[nodiscard]] bool align_statement();
    [[nodiscard]] bool set_statement();
    [[nodiscard]] bool unset_statement();
    [[nodiscard]] bool defm_statement();
    [[nodiscard]] bool include_statement();
    [[nodiscard]] bool parse_maplet(Map* m, uint64_t& counter);
    [[nodiscard]] bool accept_attribute_statement();
    [[nodiscard]] bool parse_attribute(const AttributeKeyword& a, FieldDecl& f);
    [[nodiscard]] bool evaluate_plain(uint64_t& out);
    [[nodiscard]] bool evaluate_with_dot(uint64_t& out, uint64_t dot_value);
    [[nodiscard]] bool append_value_digits(std::string& out);
    // Markers consumed and macro calls at the current symbol expanded.
    void settle();
    void end_of_expansion();
    void expand_macro(Macro* m);
    [[nodiscard]] bool read_macro_arguments(Macro* m);
    [[nodiscard]] bool read_macro_argument(Parameter* p);
    [[nodiscard]] bool charge_expansion(const Macro* m);
    void substitute(Macro* m);
    void report(const char* prefix, std::string_view text);

    Diagnostics diagnostics_;
    Lexer lexer_;
    Sym sym_; // the current symbol
    int body_depth_ = 0;
    int macro_depth_ = 0;
    int text_depth_ = 0;
    uint64_t expanded_symbols_ = 0;
    bool budget_reported_ = false;
};
