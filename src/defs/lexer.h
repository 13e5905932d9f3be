#pragma once
// The lexer: symbols from the current source, the push-back stack, the stack
// of included sources and the $ directive state.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "defs/diagnostics.h"
#include "defs/directives.h"
#include "defs/source_reader.h"
#include "defs/sym.h"

inline constexpr int include_depth_max = 20;

class Lexer {
  public:
    Lexer(std::istream& input, Diagnostics& messages, std::string_view name);
    // An unnamed in-memory text (an expression); not copied.
    Lexer(std::string_view text, Diagnostics& messages);
    Lexer(const Lexer&) = delete;
    Lexer& operator=(const Lexer&) = delete;
    ~Lexer();

    // One raw symbol from the text (comments not yet skipped, kind 0 kept).
    void scan_symbol(Sym& out);
    // The next symbol for the parser: the push-back stack first, comments
    // skipped, an included source left at its end (the kind 1 still given).
    void next_symbol(Sym& out);
    // A copy of the symbol goes on top of the push-back stack.
    void unread_symbol(const Sym& sym);
    // Symbols read before are delivered from [begin, end) (which must
    // outlive the lexer), then end of input; the lexer's own text must be
    // empty.
    void replay(const Sym* begin, const Sym* end) {
        replay_ = begin;
        replay_end_ = end;
    }
    bool has_pushed_back() const { return !pushed_back_.is_empty(); }
    const ListOf<Sym>& pushed_back() const { return pushed_back_; }

    // A message at the current position without prefix (the lexer's own),
    // and with one ("Error: ", "Warning: ").
    void report(std::string_view message) { reader_->report({}, message); }
    void report(std::string_view prefix, std::string_view message) {
        reader_->report(prefix, message);
    }

    // Suspends the current source and reads `input` under `name`; false after
    // "Too many levels of source file inclusion" when 20 are suspended.
    [[nodiscard]] bool open_include(std::istream& input, std::string_view name);
    // Drops included sources down to `depth` (an include that failed: its
    // stream is about to close).
    void abandon_includes(int depth);
    int include_depth() const { return static_cast<int>(includes_.size()); }

    void define_symbol(std::string_view name) { directives_.define_symbol(name); }
    void add_include_dir(std::string_view dirs);
    const std::string& include_path() const { return include_path_; }
    DirectiveState& directives() { return directives_; }
    SourceReader& reader() { return *reader_; }

  private:
    void scan(Sym& out);
    void scan_word(Sym& out, int c);
    void scan_number(Sym& out, int c);
    void scan_literal(Sym& out, int quote);
    void scan_hex_string(Sym& out);
    void scan_punctuation(Sym& out, int c);
    bool skip_block_comment();

    Diagnostics& messages_;
    DirectiveState directives_;
    SourceReader base_reader_;
    std::vector<std::unique_ptr<SourceReader>> includes_; // innermost last
    SourceReader* reader_;                                // the current source
    std::string include_path_;
    ListOf<Sym> pushed_back_;     // top first
    ListOf<Sym> spare_;           // recycled symbols: no allocation per push-back
    const Sym* replay_ = nullptr; // not owned; null while reading the source
    const Sym* replay_end_ = nullptr;
};
