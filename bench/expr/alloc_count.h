#pragma once
// Heap allocations (operator new) made so far by the benchmark process.

#include <cstdint>

uint64_t allocation_count();
