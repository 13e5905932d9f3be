#include "browse/panel.h"

#include <cstring>
#include <ostream>

Panel* Panel::make_empty() const {
    return new Panel(*this, EmptyCopy{});
}

SharedStr Panel::title_prefix() const {
    return SharedStr();
}

Panel* Panel::clone() const {
    return new Panel(*this);
}

SharedStr Panel::key_hints() const {
    Line* line = current_line();
    return line ? line->key_hints() : SharedStr();
}

int32_t Panel::handle_key(int key) {
    Line* line = current_line();
    return line ? line->handle_key(key) : 0;
}

void Panel::add_line(Line* line) {
    lines.append(line);
    current = 0;
}

void print_line_text(std::ostream& out, const SharedStr& text) {
    char buf[print_line_max + 1];
    const char* s = text.c_str();
    // Measured first, so that the copy is one simple loop over known bytes.
    std::size_t n = strnlen(s, print_line_max);
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        buf[i] = c >= 32 && c <= 126 ? char(c) : '.';
    }
    buf[n++] = '\n';
    out.write(buf, std::streamsize(n));
}

void Panel::print_lines(std::ostream& out, bool flush_each) const {
    for (Line* line : lines) {
        // Once the stream has failed nothing more can reach it.
        if (!out) return;
        print_line_text(out, line->text());
        if (flush_each) out.flush();
    }
}

void Panel::print_to(std::ostream& out) const {
    char header[print_header_length + 1];
    SharedStr name = title_prefix() + title;
    std::size_t n = 0;
    auto put = [&](const char* s, std::size_t len) {
        for (std::size_t i = 0; i < len && n < print_header_length; ++i) header[n++] = s[i];
    };
    put("=== ", 4);
    put(name.c_str(), name.length());
    put(" ", 1);
    while (n < print_header_length) header[n++] = '=';
    out << '\n';
    out.write(header, std::streamsize(n));
    out << "\n\n";
    print_lines(out);
}
