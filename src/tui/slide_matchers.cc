/*
 * Builds the patterns together on first use and hands out references.
 */
#include "tui/slide_matchers.h"

SearchPattern& slide_matcher(int n) {
    static SearchPattern patterns[slide_matcher_count];
    return patterns[n];
}
