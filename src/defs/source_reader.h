#pragma once
// One open source text, read line by line: a stream (a file) or an
// in-memory text. Inactive and directive lines never reach the lexer.

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

class Diagnostics;
class DirectiveState;

inline constexpr std::size_t source_line_max = 500;

class SourceReader {
  public:
    // A named (file) or unnamed stream source.
    SourceReader(std::istream& input, Diagnostics& messages, DirectiveState& directives,
                 std::string_view name);
    // An unnamed in-memory text; not copied, must outlive the reader.
    SourceReader(std::string_view text, Diagnostics& messages, DirectiveState& directives);
    SourceReader(const SourceReader&) = delete;
    SourceReader& operator=(const SourceReader&) = delete;

    // One line of at most source_line_max characters, "\n" appended; false at
    // end of input, after a stream error, or for a longer line, which ends
    // the source with an error so that the parse fails instead of leaving
    // the rest of the file out unnoticed.
    [[nodiscard]] bool read_line();
    // Lines up to the next active one that is not a directive, processing
    // directives on the way; false at end of input.
    [[nodiscard]] bool next_active_line();
    // 0 to 255, or -1 at end of input.
    int next_char() {
        if (position_ < length_) return static_cast<unsigned char>(line_[position_++]);
        return next_char_slow();
    }
    void unread_char() {
        if (position_ > 0) --position_;
    }
    // The rest of the current line, for scanning in place: from cursor() to
    // limit(), which ends with the line's "\n" once a character has been
    // read from it, and is followed by a NUL. advance_to() moves the
    // position within that range.
    const char* cursor() const { return line_ + position_; }
    const char* limit() const { return line_ + length_; }
    void advance_to(const char* p) { position_ = static_cast<int32_t>(p - line_); }

    bool named() const { return !name_.empty(); }
    const std::string& name() const { return name_; }
    uint64_t line_number() const { return line_number_; }
    int32_t position() const { return position_; }
    const char* line() const { return line_; }

    // A positioned diagnostic: "name(line:col) " prefix text, or for an
    // unnamed source prefix text and two spaces.
    void report(std::string_view prefix, std::string_view text);
    // The same without the column (directive lines).
    void report_line(std::string_view text);

  private:
    int next_char_slow();
    void line_too_long();
    void directive(const char* p);

    std::string name_;
    std::istream* input_ = nullptr; // not owned; null for an in-memory text
    const char* text_ = nullptr;    // the rest of an in-memory text
    const char* text_end_ = nullptr;
    Diagnostics* messages_;      // not owned
    DirectiveState* directives_; // not owned
    uint64_t line_number_ = 0;
    int32_t position_ = 0;
    int32_t length_ = 0; // characters in line_, "\n" included
    bool ended_ = false;
    // Not cleared (a reader is made for each expression text): only the NUL
    // after the current line is kept, at line_[length_].
    char line_[source_line_max + 2];
};
