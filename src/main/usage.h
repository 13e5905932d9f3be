#pragma once

// Writes the 24 lines of the usage text to standard error and exits with 1.
[[noreturn]] void show_usage();
