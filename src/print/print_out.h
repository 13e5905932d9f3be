#pragma once
// The print-out of -p: a session's starting panel written to standard
// output as plain text.

#include <cstdint>

struct Defn;
struct Field;

// Writes the lines of the starting panel for the def at `address` (the
// members, or the list or elements of `field` when given), each cut to 500
// characters with unprintable bytes as ".", flushing after every line.
// False when standard output has failed.
[[nodiscard]] bool print_definition(Defn* def, uint64_t address, const Field* field,
                                    int start_detail);
