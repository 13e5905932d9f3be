#include "browse/panel_text.h"

#include <istream>
#include <streambuf>
#include <string>

#include "browse/line_text.h"
#include "tui/screen.h"

namespace {

// The next piece of at most text_piece_max characters, without its line
// end; false when reading it met the end of the stream, so that nothing
// follows it.
bool read_piece(std::streambuf& in, std::string& piece) {
    using traits = std::streambuf::traits_type;
    piece.clear();
    for (;;) {
        const int c = in.sbumpc();
        if (c == traits::eof()) return false;
        if (c == '\n') break;
        piece.push_back(char(c));
        if (piece.size() == std::size_t(text_piece_max)) {
            // A line end right after a full piece belongs to it.
            const int after = in.sgetc();
            if (after == traits::eof()) return false;
            if (after == '\n') in.sbumpc();
            break;
        }
    }
    return true;
}

} // namespace

SharedStr expand_text_piece(const char* piece, std::size_t length) {
    std::string shown;
    shown.reserve(length);
    int column = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(piece[i]);
        const int width = char_width(c, column);
        if (column + width > text_piece_max) break;
        shown += char_shown(c, column);
        column += width;
    }
    return SharedStr(shown.c_str(), shown.size());
}

PanelText::PanelText(SharedStr name, std::istream& in) : name(name) {
    std::streambuf* buffer = in.rdbuf();
    std::string piece;
    bool more = buffer != nullptr;
    while (more) {
        more = read_piece(*buffer, piece);
        add_line(new LineText(expand_text_piece(piece.data(), piece.size())));
    }
    if (!buffer) add_line(new LineText(SharedStr()));
}
