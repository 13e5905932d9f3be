#pragma once
// Key bytes from a script, on a clock of its own: bytes arrive at once,
// pauses pass only as waits consume them, so tests of one-second limits
// never sleep. An empty script under an endless wait throws, so a test that
// reads too far fails instead of hanging.

#include "tui/terminal_backend.h"

#include <cstdint>
#include <deque>
#include <string_view>

class ScriptedInput : public ByteSource, public Clock {
  public:
    void type(std::string_view bytes);
    void pause(int ms);
    void resize();
    bool exhausted() const { return script_.empty(); }
    std::size_t bytes_left() const;

    int read_byte(int timeout_ms) override;
    int64_t now_ms() override { return now_; }

  private:
    struct Step {
        int byte; // a byte, resize_report, or no_input for a pause
        int pause_ms;
    };
    std::deque<Step> script_;
    int64_t now_ = 0;
};
