#include "tui/slide_matchers.h"

#include "base/assert.h"

SearchPattern& slide_matcher(int n) {
    static SearchPattern matchers[slide_matcher_count];
    ZV_ASSERT(n >= 0 && n < slide_matcher_count);
    return matchers[n];
}
