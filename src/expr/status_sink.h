#pragma once
// Where evaluate_text shows the messages of a failed evaluation when asked
// to report them. The browser installs the status line; without a sink the
// messages are dropped (lower layers never call the terminal).

using StatusSink = void (*)(const char* text);

void set_status_sink(StatusSink sink);
// Shows `text` through the installed sink, if any.
void show_through_status_sink(const char* text);
