#pragma once
// Templates for temporary files and directories of the tests and
// benchmarks: under TMPDIR, else /tmp.

#include <cstdlib>
#include <string>
#include <vector>

// "<TMPDIR>/<prefix>XXXXXX" as a writable buffer for mkstemp or mkdtemp.
inline std::vector<char> temp_template(const char* prefix) {
    const char* dir = std::getenv("TMPDIR");
    std::string path = dir && *dir ? dir : "/tmp";
    if (path.back() != '/') path += '/';
    path += prefix;
    path += "XXXXXX";
    return std::vector<char>(path.c_str(), path.c_str() + path.size() + 1);
}
