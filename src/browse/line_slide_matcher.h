#pragma once
// One of the twelve slide-matcher patterns in the slide-matchers panel.

#include "browse/cloneable.h"
#include "browse/line.h"

class LineSlideMatcher final : public Cloneable<LineSlideMatcher, Line> {
  public:
    uint32_t matcher = 0; // 0 to 11

    explicit LineSlideMatcher(uint32_t matcher, int32_t tagged = 0)
        : Cloneable<LineSlideMatcher, Line>(tagged), matcher(matcher) {}
    // The number from 1, the kind of pattern and its text, or "disabled :".
    SharedStr text() const override;
    SharedStr key_hints() const override { return ", ="; }
    // =: a new pattern for this matcher.
    int32_t handle_key(int key) override;
};
