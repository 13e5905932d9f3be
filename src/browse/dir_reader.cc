/*
 * Holds one opendir handle at a time: open first closes the previous one and turns errno into a
 * DirError code, and next then yields names until the end.
 */
#include "browse/dir_reader.h"

#include <cerrno>

int DirReader::open(const char* path) {
    close();
    // Cleared so that a failure that sets no errno ends in the general error, not in a stale code.
    errno = 0;
    dir_ = opendir(path);
    if (dir_) return dir_ok;
    switch (errno) {
    case ENOMEM:
        return dir_out_of_memory;
    case ENOENT:
        return dir_not_found;
    case ENOTDIR:
        return dir_not_a_directory;
    case EACCES:
        return dir_access_denied;
    case ENFILE:
    case EMFILE:
        return dir_out_of_resource;
    default:
        return dir_general_error;
    }
}

const char* DirReader::next() {
    if (!dir_) return nullptr;
    const dirent* entry = readdir(dir_);
    return entry ? entry->d_name : nullptr;
}

void DirReader::close() {
    if (dir_) closedir(dir_);
    // Nulled so that a second close, such as the destructor's, does nothing.
    dir_ = nullptr;
}

const char* dir_error_message(int code) {
    switch (code) {
    case dir_ok:
        return "";
    case dir_out_of_memory:
        return "out of memory";
    case dir_not_found:
        return "not found";
    case dir_not_a_directory:
        return "not a directory";
    case dir_access_denied:
        return "access denied";
    case dir_out_of_resource:
        return "out of resource";
    default:
        return "general error";
    }
}
