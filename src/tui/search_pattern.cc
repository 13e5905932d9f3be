/*
 * Turns typed text into a stored pattern and tests lines against it. Storing fixes the kind of
 * pattern and its case rule from the settings of that moment, so later changes to the settings do
 * not affect searches. The two public lookups share one private search and differ in the flags
 * they pass.
 */
#include "tui/search_pattern.h"

#include "base/settings.h"
#include "ere/ere.h"
#include "tui/prompts.h"
#include "tui/screen.h"
#include "tui/text_tidy.h"

#include <cstring>

namespace {
constexpr int ere_ignore_case = 1;
constexpr int ere_any_match = 2;
} // namespace

int SearchPattern::give(const char* word) {
    std::string prompt = word;
    if (settings().ere_search) prompt += " ERE";
    if (!settings().case_sensitive) prompt += " I";
    prompt += ": ";
    char typed[max_length + 1];
    if (!prompt_text(prompt.c_str(), typed, max_length)) {
        show_status("aborted");
        return 0;
    }
    std::string message;
    if (!set(typed, message)) {
        show_status(message.c_str());
        return 0;
    }
    return 1;
}

bool SearchPattern::set(const char* text, std::string& message) {
    const bool sensitive = settings().case_sensitive;
    std::string stored(text, strnlen(text, max_length));
    if (settings().ere_search) {
        int error = 0;
        // Compiled before the old expression is released, so a bad one leaves the stored pattern
        // untouched.
        Ere* ere = ere_compile(stored.c_str(), sensitive ? 0 : ere_ignore_case, &error);
        if (!ere) {
            message = std::string("bad ERE: ") + ere_message(error);
            return false;
        }
        if (ere_) ere_release(ere_);
        ere_ = ere;
    } else {
        // Lines are lower-cased before a search that ignores case, so the substring must be too,
        // and text() then returns it in lower case. An expression keeps its letters as typed and
        // gets the ignore-case flag.
        if (!sensitive) lower_case(stored.data());
        if (ere_) ere_release(ere_);
        ere_ = nullptr;
    }
    text_ = stored;
    is_set_ = true;
    case_sensitive_ = sensitive;
    return true;
}

// The text and case rule stay behind, so is_set() is what tells whether a pattern is in force.
void SearchPattern::unset() {
    if (ere_) ere_release(ere_);
    ere_ = nullptr;
    is_set_ = false;
}

bool SearchPattern::search(const char* text, int flags, std::size_t& start,
                           std::size_t& end) const {
    std::string lowered;
    // Lower-casing replaces bytes one for one, so offsets found in the copy hold for the caller's
    // line.
    if (!case_sensitive_) {
        lowered = text;
        lower_case(lowered.data());
        text = lowered.c_str();
    }
    if (ere_) {
        std::size_t position = 0, length = 0;
        if (!ere_search(ere_, flags, text, 0, &position, &length, nullptr)) return false;
        start = position;
        end = position + length;
        return true;
    }
    const char* found = std::strstr(text, text_.c_str());
    if (!found) return false;
    // "bc" in "abcd" gives start 1 and end 3, one past the match.
    start = std::size_t(found - text);
    end = start + text_.size();
    return true;
}

bool SearchPattern::matches(const char* text) const {
    // The offsets are discarded, so it does not matter which match is reported.
    std::size_t start, end;
    return search(text, ere_any_match, start, end);
}

bool SearchPattern::find(const char* text, std::size_t& start, std::size_t& end) const {
    return search(text, 0, start, end);
}
