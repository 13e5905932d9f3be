/*
 * Passes message text to the stream if there is one, otherwise appends it to a string.
 */
#include "defs/diagnostics.h"

#include <ostream>

void Diagnostics::write(std::string_view text) {
    if (stream_)
        stream_->write(text.data(), static_cast<std::streamsize>(text.size()));
    else
        text_.append(text);
}

void Diagnostics::flush() {
    if (stream_) stream_->flush();
}
