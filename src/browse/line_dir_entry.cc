/*
 * Joins dir and name with no separator, so dir must already end in a slash.
 */
#include "browse/line_dir_entry.h"

#include "browse/open_path.h"
#include "tui/key_codes.h"

SharedStr LineDirEntry::key_hints() const {
    return ", Enter";
}

int32_t LineDirEntry::handle_key(int key) {
    if (key != key_enter && key != '\n') return Line::handle_key(key);
    open_path((dir + name).c_str());
    return 1;
}
