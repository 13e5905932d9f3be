#pragma once
// Writing a file's whole contents back without risking the original: a new
// temporary file in the same directory, flushed to disk, given the original's
// permission bits (and owner, where the process may), renamed over it. If any
// step fails the original is untouched and the temporary file removed.
// Where that cannot work or must not (not a regular file, more than one hard
// link, a file or directory that may not be written) the file is rewritten
// in place.

#include <cstdint>

[[nodiscard]] bool save_file_contents(const char* path, const uint8_t* data, uint64_t length);

// The two ways, for tests. Through a symbolic link, the file it names is
// the one replaced.
[[nodiscard]] bool save_by_rename(const char* path, const uint8_t* data, uint64_t length);
[[nodiscard]] bool save_in_place(const char* path, const uint8_t* data, uint64_t length);

enum class SaveWay { rename, in_place };
// Which way save_file_contents takes for `path` now.
SaveWay save_way(const char* path);
