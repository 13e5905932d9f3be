/*
 * Reads a directory to its end, sorts the names by byte value, and adds one line per name, all
 * built on one prefix worked out from the path.
 */
#include "browse/panel_dir.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "browse/line_dir_entry.h"

namespace {
constexpr std::size_t names_room = 100;
} // namespace

SharedStr dir_entry_prefix(const SharedStr& path) {
    const std::size_t n = path.length();
    if (n == 0 || path.c_str()[n - 1] == '/') return path;
    return path + "/";
}

PanelDir::PanelDir(SharedStr path, DirReader& dir) : name(path) {
    const SharedStr prefix = dir_entry_prefix(path);
    std::vector<SharedStr> names;
    names.reserve(names_room);
    while (const char* entry = dir.next()) {
        // Room grows in steps of 100 names: when the first 100 are used up, it asks for 200.
        if (names.size() == names.capacity()) names.reserve(names.size() + names_room);
        names.emplace_back(entry);
    }
    std::sort(names.begin(), names.end(), [](const SharedStr& a, const SharedStr& b) {
        return std::strcmp(a.c_str(), b.c_str()) < 0;
    });
    for (const SharedStr& entry : names) add_line(new LineDirEntry(prefix, entry));
}
