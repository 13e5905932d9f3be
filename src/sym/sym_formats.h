#pragma once
// The line rules of the symbol file formats: each line of a file, already
// cut into pieces of at most sym_line_max characters, yields zero or more
// symbols. Some formats keep state from line to line.

#include <cstddef>
#include <cstdint>

inline constexpr std::size_t sym_line_max = 120;

// ORDER: the table of names in sym_formats.cc.
enum class SymFormat {
    arm,
    ksyms,
    ksyms_r,
    ksyms_rsmp,
    ksyms_r2gig,
    ksyms_rsmp2gig,
    aix_nm,
    map,
    nw_wc_code,
    nw_wc_data,
    nw_nw_code,
    nw_nw_data,
    l80,
    noi,
};

[[nodiscard]] bool find_sym_format(const char* name, SymFormat& format);

// Receives the symbols a line yields; false stops the load (no memory).
class SymSink {
  public:
    virtual bool symbol(uint64_t address, const char* name, std::size_t length) = 0;

  protected:
    ~SymSink() = default;
};

class SymLineReader {
  public:
    enum Result { more, end_of_file, no_memory };

    explicit SymLineReader(SymFormat format) : format_(format) {}
    // `line` holds `length` characters without the line break and is
    // NUL-terminated after them.
    [[nodiscard]] Result read(const char* line, std::size_t length, SymSink& sink);

  private:
    SymFormat format_;
    bool in_section_ = false; // map: after the heading; nw_nw: inside the publics
};
