// Matching a panel's lines against the slide matchers.

#include <vector>

#include "base/shared_str.h"
#include "browse/panel.h"
#include "browse/slide.h"
#include "tui/slide_matchers.h"

namespace {

// Each line's text, computed at most once per test of a step.
class LineTexts {
  public:
    explicit LineTexts(const Panel& panel) : next_(panel.lines.head()) {}

    // Null past the last line.
    const char* at(std::size_t index) {
        while (texts_.size() <= index) {
            if (!next_) return nullptr;
            texts_.push_back(next_->text());
            next_ = static_cast<const Line*>(next_->next);
        }
        return texts_[index].c_str();
    }

  private:
    const Line* next_; // not owned
    std::vector<SharedStr> texts_;
};

// The index of the first line from `from` on that `pattern` matches, or -1.
long first_match(const SearchPattern& pattern, LineTexts& texts, std::size_t from) {
    for (std::size_t i = from;; ++i) {
        const char* text = texts.at(i);
        if (!text) return -1;
        if (pattern.matches(text)) return long(i);
    }
}

} // namespace

bool any_slide_matcher_set() {
    for (int n = 0; n < slide_matcher_count; ++n) {
        if (slide_matcher(n).is_set()) return true;
    }
    return false;
}

bool slide_lines_match(const Panel& panel, SlideMode mode) {
    if (!any_slide_matcher_set()) return false;
    LineTexts texts(panel);
    std::size_t from = 0;
    for (int n = 0; n < slide_matcher_count; ++n) {
        const SearchPattern& pattern = slide_matcher(n);
        if (!pattern.is_set()) continue;
        const long found = first_match(pattern, texts, mode == SlideMode::all_in_order ? from : 0);
        if (mode == SlideMode::one) {
            if (found >= 0) return true;
            continue;
        }
        if (found < 0) return false;
        from = std::size_t(found) + 1;
    }
    // "one" found nothing; the other modes had every set matcher match.
    return mode != SlideMode::one;
}
