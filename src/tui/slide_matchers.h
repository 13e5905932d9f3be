#pragma once
// The twelve slide-matcher patterns that power address sliding tests each
// step against, kept for the whole run.

#include "tui/search_pattern.h"

inline constexpr int slide_matcher_count = 12;

// Matcher `n`, 0 to slide_matcher_count - 1.
SearchPattern& slide_matcher(int n);
