// include and tryinclude: the file is found as named, else along the include
// path, ZVINCLUDE and PATH, and parsed as statements of its own.

#include <cstdlib>
#include <fstream>

#include "defs/messages.h"
#include "defs/parser.h"
#include "host/host_files.h"

namespace {

// Opens `name` in the first directory of the ':'-separated list that has
// it; the '/' is always added, so an empty entry is the root directory.
bool open_along(std::string_view dirs, const std::string& name, std::ifstream& in,
                std::string& path) {
    for (std::size_t start = 0;;) {
        std::size_t colon = dirs.find(':', start);
        std::string_view entry = dirs.substr(
            start, colon == std::string_view::npos ? std::string_view::npos : colon - start);
        path.assign(entry);
        path += '/';
        path += name;
        // Only regular files: a directory would open and read as empty.
        if (is_readable_file(path.c_str())) {
            in.open(path);
            if (in.is_open()) return true;
        }
        if (colon == std::string_view::npos) return false;
        start = colon + 1;
    }
}

bool open_include_file(const std::string& include_path, const std::string& name, std::ifstream& in,
                       std::string& path) {
    path = name;
    if (is_readable_file(name.c_str())) {
        in.open(name);
        if (in.is_open()) return true;
    }
    if (open_along(include_path, name, in, path)) return true;
    for (const char* variable : {"ZVINCLUDE", "PATH"})
        if (const char* value = std::getenv(variable))
            if (open_along(value, name, in, path)) return true;
    return false;
}

} // namespace

/* include -> ( INCLUDE | TRYINCLUDE ) STRING */
bool Parser::include_statement() {
    bool optional = at(k_tryinclude);
    advance();
    if (!at(k_string)) {
        report_expected("a filename");
        return false;
    }
    std::string name(sym_.name());
    std::ifstream in;
    std::string path;
    if (!open_include_file(lexer_.include_path(), name, in, path)) {
        if (!optional) {
            report_error("Can't open nested file " + name);
            return false;
        }
        report_warning("Couldn't open " + name + ", proceeding");
        advance();
        return true;
    }
    int depth = lexer_.include_depth();
    if (!lexer_.open_include(in, path)) return false;
    // The stream closes with this statement: no reader may outlive it. An
    // end of input that an expansion read before this include (the end of
    // the file that called it) can stop the statements early; the file is
    // then read on to its own end.
    do {
        advance();
        if (!parse_statements()) {
            lexer_.abandon_includes(depth);
            return false;
        }
    } while (lexer_.include_depth() > depth);
    advance();
    return true;
}
