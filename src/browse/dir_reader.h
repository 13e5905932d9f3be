#pragma once
// A directory opened by path and read entry by entry, with the error codes
// and messages that the directory panel reports.

#include <dirent.h>

enum DirError {
    dir_ok = 0,
    dir_general_error = 1,
    dir_out_of_memory = 2,
    dir_not_found = 3,
    dir_not_a_directory = 4,
    dir_access_denied = 5,
    dir_out_of_resource = 6,
};

class DirReader {
  public:
    DirReader() = default;
    DirReader(const DirReader&) = delete;
    DirReader& operator=(const DirReader&) = delete;
    ~DirReader() { close(); }

    // dir_ok, or why the directory could not be opened.
    int open(const char* path);
    // The next entry's name, valid until the next call; null at the end.
    const char* next();
    void close();

  private:
    DIR* dir_ = nullptr; // owned
};

// The message of a DirError code.
const char* dir_error_message(int code);
