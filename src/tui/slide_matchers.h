#pragma once
// The twelve slide-matcher patterns that power address sliding tests lines
// against, kept for the whole run.

#include "tui/search_pattern.h"

inline constexpr int slide_matcher_count = 12;

// Pattern n, 0 <= n < slide_matcher_count.
SearchPattern& slide_matcher(int n);
