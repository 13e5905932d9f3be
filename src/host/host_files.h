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
// The executable started as `argv0`, with symbolic links resolved: the path
// itself when it holds a slash, else the file found along PATH; empty when
// none is found.
std::string executable_path(const char* argv0);
// ~/.<base>rc when readable, else <executable_path>.ini, else <base>.ini;
// never empty, need not exist.
std::string default_inifile(const char* argv0);
// <executable_path, or base>.hlp.
std::string help_file(const char* argv0);
// A new file made exclusively from /tmp/zvXXXXXX, opened with `mode`;
// nullptr when it cannot be created. `path` receives its name.
std::FILE* make_temp_file(std::string& path, const char* mode);
