/*
 * Plays back a queue of bytes, resize reports and pauses as terminal input. Reading consumes steps
 * from the front, and waiting advances the clock that now_ms reports.
 */
#include "tui/scripted_input.h"

#include <stdexcept>

void ScriptedInput::type(std::string_view bytes) {
    // The cast keeps bytes above 127 from turning negative and passing for no_input or
    // resize_report.
    for (char c : bytes) script_.push_back({static_cast<unsigned char>(c), 0});
}

void ScriptedInput::pause(int ms) {
    if (ms > 0) script_.push_back({no_input, ms});
}

void ScriptedInput::resize() {
    script_.push_back({resize_report, 0});
}

std::size_t ScriptedInput::bytes_left() const {
    std::size_t n = 0;
    for (const Step& s : script_) n += s.byte >= 0;
    return n;
}

int ScriptedInput::read_byte(int timeout_ms) {
    for (;;) {
        if (script_.empty()) {
            if (timeout_ms < 0) throw std::runtime_error("key script exhausted");
            now_ += timeout_ms;
            return no_input;
        }
        Step& step = script_.front();
        if (step.byte != no_input) {
            int byte = step.byte;
            script_.pop_front();
            return byte;
        }
        if (timeout_ms >= 0 && step.pause_ms > timeout_ms) {
            // A 1000 ms pause read with a 300 ms limit keeps 700 ms for later reads.
            step.pause_ms -= timeout_ms;
            now_ += timeout_ms;
            return no_input;
        }
        now_ += step.pause_ms;
        // The limit covers successive pauses together: after a 200 ms pause, 300 of 500 ms remain.
        if (timeout_ms >= 0) timeout_ms -= step.pause_ms;
        script_.pop_front();
    }
}
