/*
 * Feeds a lexer the characters of a stream or an in-memory text, one buffered line at a time. When
 * the buffer runs out, next_char_slow asks next_active_line for more. That calls read_line until
 * an active line turns up and hands each line starting with $ to directive, which changes the
 * shared DirectiveState and so decides which later lines count. Both kinds of source leave the
 * same layout in line_: the text, "\n", then NUL. Once ended_ is set, no further input is read.
 */
#include "defs/source_reader.h"

#include <cstdio>
#include <cstring>
#include <istream>

#include "base/char_class.h"
#include "base/words.h"
#include "defs/diagnostics.h"
#include "defs/directives.h"
#include "defs/messages.h"

namespace {

// The next white-space-delimited word at p; p moves past it.
std::string_view next_word(const char*& p) {
    p = skip_space(p);
    const char* start = p;
    while (*p && !is_space_char(*p)) ++p;
    // Empty when nothing but white space is left, which ends the operand loops in directive. The
    // view points into the line buffer, so it holds until the next read_line.
    return std::string_view(start, std::size_t(p - start));
}

} // namespace

SourceReader::SourceReader(std::istream& input, Diagnostics& messages, DirectiveState& directives,
                           std::string_view name)
    : name_(name), input_(&input), messages_(&messages), directives_(&directives) {
    line_[0] = '\0';
}

SourceReader::SourceReader(std::string_view text, Diagnostics& messages, DirectiveState& directives)
    : text_(text.data()), text_end_(text.data() + text.size()), messages_(&messages),
      directives_(&directives) {
    line_[0] = '\0';
}

bool SourceReader::read_line() {
    if (ended_) return false;
    std::size_t n;
    if (input_) {
        // getline counts its NUL in the size, so it stores at most 500 characters and leaves room
        // for the "\n" added below.
        input_->getline(line_, source_line_max + 1);
        if (input_->fail()) {
            // End of input, a stream error or a line that is too long: the
            // rest of this source is not read. getline has written over the
            // last line: the NUL after it is put back.
            bool too_long = !input_->eof() && input_->gcount() == std::streamsize(source_line_max);
            line_[length_] = '\0';
            ended_ = true;
            if (too_long) line_too_long();
            return false;
        }
        // gcount includes an extracted line end: 500 characters and "\n" give 501, so n is 500. A
        // last line without "\n" is already counted exactly.
        n = static_cast<std::size_t>(input_->gcount());
        if (!input_->eof() && n > 0) --n; // the line end was counted
    } else {
        // A final "\n" starts no extra line: "a\n" yields one line, after which text_ equals
        // text_end_.
        if (text_ == text_end_) {
            ended_ = true;
            return false;
        }
        const void* nl = std::memchr(text_, '\n', std::size_t(text_end_ - text_));
        const char* end = nl ? static_cast<const char*>(nl) : text_end_;
        n = std::size_t(end - text_);
        if (n > source_line_max) {
            ended_ = true;
            line_too_long();
            return false;
        }
        std::memcpy(line_, text_, n);
        text_ = nl ? end + 1 : end;
    }
    line_[n] = '\n';
    line_[n + 1] = '\0';
    length_ = static_cast<int32_t>(n + 1);
    position_ = 0;
    ++line_number_;
    return true;
}

bool SourceReader::next_active_line() {
    for (;;) {
        if (!read_line()) return false;
        const char* p = line_;
        while (is_space_char(*p) && *p != '\n') ++p;
        // Directives are processed on inactive lines too, since $else or $endif is what makes the
        // lines active again.
        if (*p != '$') {
            if (directives_->active()) return true;
            continue;
        }
        directive(p + 1);
    }
}

void SourceReader::directive(const char* p) {
    // The line is a directive, whether or not it is active.
    bool active = directives_->active();
    std::string_view word = next_word(p);
    if (word.empty()) return;
    if (word == "define" || word == "undef") {
        if (!active) return;
        for (std::string_view op = next_word(p); !op.empty(); op = next_word(p)) {
            if (word == "define")
                directives_->define_symbol(op);
            else
                directives_->undefine(op);
        }
    } else if (word == "ifdef" || word == "ifndef") {
        // Every operand must agree: with just A defined, "$ifdef A B" fails on B and "$ifndef A B"
        // fails on A. With no operand the condition holds.
        bool want = word == "ifdef";
        bool taking = true;
        for (std::string_view op = next_word(p); !op.empty(); op = next_word(p))
            if (directives_->is_defined(op) != want) taking = false;
        // Pushed even inside an inactive part, so that the matching $endif pops this level and not
        // an outer one.
        directives_->push(taking);
    } else if (word == "else") {
        if (directives_->empty())
            report_line("$else unexpected");
        else if (directives_->top().else_seen)
            report_line("$else already encountered");
        else {
            directives_->invert_top();
            directives_->top().else_seen = 1;
        }
    } else if (word == "endif") {
        if (!directives_->pop()) report_line("$endif unexpected");
    } else if (word == "error") {
        if (!active) return;
        while (is_space_char(*p) && *p != '\n') ++p;
        std::string_view rest(p);
        if (!rest.empty() && rest.back() == '\n') rest.remove_suffix(1);
        report_line(rest);
    } else {
        std::string text = "unrecognised $ directive $";
        text.append(word);
        report_line(text);
    }
}

int SourceReader::next_char_slow() {
    if (position_ < length_) return static_cast<unsigned char>(line_[position_++]);
    if (ended_ || !next_active_line()) {
        // read_line set position_ to 0 for a skipped line too. Without this, an inactive line just
        // before the end would be delivered by the next call.
        position_ = length_; // nothing more to deliver from the last line
        return -1;
    }
    position_ = 1;
    return static_cast<unsigned char>(line_[0]);
}

void SourceReader::report(std::string_view prefix, std::string_view text) {
    if (named()) {
        // At most 20 digits, 11 column characters and 4 marks, 35 in all, so n is never more than
        // the buffer holds.
        char pos[48];
        int n = std::snprintf(pos, sizeof pos, "(%llu:%d) ",
                              static_cast<unsigned long long>(line_number_), position_);
        messages_->write(name_);
        messages_->write(std::string_view(pos, std::size_t(n)));
        messages_->write(prefix);
        messages_->write(text);
        messages_->write("\n");
    } else {
        messages_->write(prefix);
        messages_->write(text);
        messages_->write("  ");
    }
    messages_->flush();
}

void SourceReader::line_too_long() {
    // read_line gave up before counting this line: after 7 good lines the message must say 8.
    ++line_number_;
    report_line(msg_line_too_long);
    messages_->set_source_cut();
}

void SourceReader::report_line(std::string_view text) {
    if (named()) {
        char pos[32];
        int n = std::snprintf(pos, sizeof pos, "(%llu) ",
                              static_cast<unsigned long long>(line_number_));
        messages_->write(name_);
        messages_->write(std::string_view(pos, std::size_t(n)));
        messages_->write(text);
        messages_->write("\n");
    } else {
        messages_->write(text);
        messages_->write("  ");
    }
    messages_->flush();
}
