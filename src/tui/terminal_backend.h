#pragma once
// The primitives a terminal offers the screen: everything above talks to the
// terminal through this interface, never through curses itself.

#include <cstddef>
#include <cstdint>

// Where raw key bytes come from. read_byte waits at most `timeout_ms`
// milliseconds (forever when negative, not at all when 0).
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    static constexpr int no_input = -1;
    static constexpr int resize_report = -2;
    // A byte 0 to 255, no_input when none came in time, or resize_report.
    virtual int read_byte(int timeout_ms) = 0;
};

// Milliseconds from an arbitrary start, never going back.
class Clock {
  public:
    virtual ~Clock() = default;
    virtual int64_t now_ms() = 0;
};

class TerminalBackend : public ByteSource, public Clock {
  public:
    // Opens the terminal in raw, unechoed, character-at-a-time mode without
    // newline translation or keypad translation; false when it cannot.
    virtual bool start() = 0;
    // Puts the terminal back as it was before start.
    virtual void stop() = 0;
    virtual int columns() const = 0;
    virtual int lines() const = 0;

    // Starts colours; false when the terminal has none.
    virtual bool start_colours() = 0;
    // Colours are the terminal's own numbers.
    virtual void define_pair(int pair, int foreground, int background) = 0;
    virtual void use_pair(int pair, bool bold) = 0;
    virtual void attributes_off() = 0;
    virtual void standout_on() = 0;

    // Out-of-range positions are ignored.
    virtual void move(int row, int col) = 0;
    // Writes at the terminal's position, wrapping at the end of a row and
    // stopping at the end of the screen.
    virtual void write(const char* text, std::size_t length) = 0;
    virtual void erase() = 0;
    virtual void refresh() = 0;
};
