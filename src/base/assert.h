#pragma once
// ZV_ASSERT: checked in debug builds; in release it vanishes but still
// type-checks its condition.

#include <cstdio>
#include <cstdlib>

#ifdef NDEBUG
#define ZV_ASSERT(cond) ((void)sizeof(!(cond)))
#else
#define ZV_ASSERT(cond)                                                                            \
    ((cond) ? (void)0                                                                              \
            : (std::fprintf(stderr, "%s:%d: assertion failed: %s\n", __FILE__, __LINE__, #cond),   \
               std::abort()))
#endif
