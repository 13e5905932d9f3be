#pragma once
// A PanelText shows plain text lines: a text file read from a stream, or a
// list that the browser builds itself.

#include <iosfwd>

#include "browse/panel.h"

// A text line longer than this is read as several lines, and expansion of
// Tabs stops at this column.
inline constexpr int text_piece_max = 500;

class PanelText final : public Panel {
  public:
    SharedStr name; // "help " or "inifile " and a path, a path, or a list's name

    explicit PanelText(SharedStr name) : name(name) {}
    // Reads the stream to its end (or until it breaks) into lines.
    PanelText(SharedStr name, std::istream& in);

    Panel* make_empty() const override { return new PanelText(*this, EmptyCopy{}); }
    SharedStr title_prefix() const override { return name; }
    Panel* clone() const override { return new PanelText(*this); }

  private:
    PanelText(const PanelText&) = default;
    PanelText(const PanelText& other, EmptyCopy e) : Panel(other, e), name(other.name) {}
};

// A piece of a text line as shown: Tabs expanded to the next multiple of 8,
// unprintable bytes as ".", cut before the first character that would pass
// column text_piece_max.
SharedStr expand_text_piece(const char* piece, std::size_t length);
