#include "sym/sym_formats.h"
#include "sym/sym_table.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// Reads a file as lines of at most sym_line_max characters: a longer line
// goes on as the next piece. A line of exactly the maximum is one piece.
class PieceReader {
  public:
    explicit PieceReader(std::FILE* file) : file_(file) {}
    ~PieceReader() { std::free(buffer_); }
    PieceReader(const PieceReader&) = delete;
    PieceReader& operator=(const PieceReader&) = delete;

    [[nodiscard]] bool ready() {
        buffer_ = static_cast<char*>(std::malloc(buffer_size));
        return buffer_ != nullptr;
    }

    // The next piece into `out` (room for sym_line_max + 1), terminated;
    // false at the end of the file.
    bool next(char* out, std::size_t& length) {
        bool after_cut = cut_;
        bool at_break = false;
        if (!piece(out, length, at_break)) return false;
        cut_ = !at_break && length == sym_line_max;
        // The CR of a CR LF break after a piece of the maximum is no line.
        if (after_cut && at_break && length == 1 && out[0] == '\r') return next(out, length);
        return true;
    }

  private:
    static constexpr std::size_t buffer_size = std::size_t{1} << 16;

    // One piece; `at_break` tells whether a line break ended it.
    bool piece(char* out, std::size_t& length, bool& at_break) {
        std::size_t n = 0;
        for (;;) {
            if (pos_ == end_ && !refill()) break;
            std::size_t look = std::min(sym_line_max - n, end_ - pos_);
            const char* start = buffer_ + pos_;
            const auto* nl = static_cast<const char*>(std::memchr(start, '\n', look));
            std::size_t take = nl ? std::size_t(nl - start) : look;
            std::memcpy(out + n, start, take);
            n += take;
            pos_ += take;
            if (nl) {
                ++pos_;
                out[n] = '\0';
                length = n;
                at_break = true;
                return true;
            }
            if (n == sym_line_max) {
                if ((pos_ < end_ || refill()) && buffer_[pos_] == '\n') {
                    ++pos_;
                    at_break = true;
                }
                out[n] = '\0';
                length = n;
                return true;
            }
        }
        out[n] = '\0';
        length = n;
        return n > 0;
    }

    bool refill() {
        end_ = std::fread(buffer_, 1, buffer_size, file_);
        pos_ = 0;
        return end_ > 0;
    }

    std::FILE* file_; // not owned
    char* buffer_ = nullptr;
    std::size_t pos_ = 0;
    std::size_t end_ = 0;
    bool cut_ = false; // the last piece stopped at the maximum, not at a break
};

class TableSink final : public SymSink {
  public:
    TableSink(SymTable& table, uint64_t bias) : table_(table), bias_(bias) {}
    bool symbol(uint64_t address, const char* name, std::size_t length) override {
        return table_.add_symbol(address + bias_, name, length);
    }

  private:
    SymTable& table_;
    uint64_t bias_;
};

} // namespace

bool is_sym_format(const char* format) {
    SymFormat f;
    return find_sym_format(format, f);
}

bool SymTable::load_symbols(std::FILE* file, const char* format, uint64_t bias) {
    SymFormat f;
    if (!find_sym_format(format, f)) return false;
    SymLineReader reader(f);
    TableSink sink(*this, bias);
    PieceReader pieces(file);
    bool ok = pieces.ready();
    char line[sym_line_max + 1];
    std::size_t length = 0;
    while (ok && pieces.next(line, length)) {
        // A NUL byte ends what the rules see of a line.
        SymLineReader::Result r = reader.read(line, std::strlen(line), sink);
        if (r == SymLineReader::end_of_file) break;
        ok = r == SymLineReader::more;
    }
    // A file that opens but cannot be read (a directory) is no empty table.
    if (std::ferror(file)) ok = false;
    if (f == SymFormat::noi) clean_up_noi();
    sort();
    return ok;
}

bool SymTable::load_symbols(const char* path, const char* format, uint64_t bias,
                            SharedStr* message) {
    bool ok = false;
    if (std::FILE* file = std::fopen(path, "r")) {
        ok = load_symbols(file, format, bias);
        std::fclose(file);
    }
    if (!ok && message) {
        char text[256];
        std::snprintf(text, sizeof text, "can't process %s symbol file: %s", format, path);
        *message = text;
    }
    return ok;
}
