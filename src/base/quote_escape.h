#pragma once
// Double quotes escaped for declarations written back out as text.

#include "base/shared_str.h"

// Every '"' preceded by a backslash; nothing else changes.
SharedStr quote_escape(const char* text);
