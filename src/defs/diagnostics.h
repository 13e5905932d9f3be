#pragma once
// The one sink of a parse's diagnostics: written through to a stream given
// by the caller, or collected in memory when there is none (expression
// texts, whose messages are shown only when the evaluation fails).

#include <iosfwd>
#include <string>
#include <string_view>

class Diagnostics {
  public:
    explicit Diagnostics(std::ostream* stream = nullptr) : stream_(stream) {}

    // Writes one piece of a message; flush() ends a message.
    void write(std::string_view text);
    void flush();
    // The collected text (empty when messages go to a stream).
    const std::string& text() const { return text_; }
    void clear() { text_.clear(); }

    // A source ended at a line it could not read whole: the parse must fail
    // even though the statements before it were fine.
    void set_source_cut() { source_cut_ = true; }
    bool source_cut() const { return source_cut_; }

  private:
    std::ostream* stream_; // not owned, may be null
    std::string text_;
    bool source_cut_ = false;
};
