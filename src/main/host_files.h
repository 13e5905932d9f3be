#pragma once
// Finding files on the host: readable regular files, the PATH search, the
// default initialisation file and the help file, temporary files.

#include <cstdio>
#include <string>

bool is_readable_file(const char* path);
// The part after the last '/', or the whole path.
std::string base_name(const char* path);
// `name` itself when readable, else the first readable entry/name along the
// ':'-separated value of the environment variable; empty when none.
std::string find_on_path(const char* name, const char* variable);
// ~/.<base>rc when readable, else <executable found on PATH>.ini, else
// <base>.ini; never empty, need not exist.
std::string default_inifile(const char* argv0);
// <executable found on PATH, or base>.hlp.
std::string help_file(const char* argv0);
// A new file made exclusively from /tmp/zvXXXXXX, opened with `mode`;
// nullptr when it cannot be created. `path` receives its name.
std::FILE* make_temp_file(std::string& path, const char* mode);
