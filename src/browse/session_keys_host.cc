// The session keys that reach outside the browser: the help and
// initialisation files, opening a file, shell commands, leaving, and a
// change of the terminal's size.

#include <fstream>
#include <string>

#include "base/settings.h"
#include "browse/browser_seams.h"
#include "browse/panel.h"
#include "browse/session_keys.h"
#include "browse/session_stacks.h"
#include "host/host_files.h"
#include "tui/prompts.h"
#include "tui/save_asking.h"
#include "tui/screen.h"

namespace {

constexpr int filename_max = 200;
constexpr int command_max = 100;

// A text panel of the file at `path`, titled `prefix` and the path; false
// when the file cannot be read.
bool open_text_file(const std::string& path, const char* prefix) {
    if (!is_readable_file(path.c_str())) return false;
    std::ifstream in(path, std::ios::binary);
    if (!in.is_open()) return false;
    push(read_text_panel((prefix + path).c_str(), in));
    return true;
}

void fix_every_stack() {
    const int rows = screen_lines() - 3;
    for (Panel* top : sessions().stacks)
        if (top) top->fix_top(rows);
}

} // namespace

int open_help(const SessionKey& row) {
    const char* program = settings().program_path;
    if (!program || !*program || !open_text_file(help_file(program), "help "))
        show_status(row.message);
    return 1;
}

int open_inifile(const SessionKey& row) {
    const char* inifile = settings().inifile_path;
    if (!inifile || !open_text_file(inifile, "inifile ")) show_status(row.message);
    return 1;
}

int open_file_asking(const SessionKey&) {
    char name[filename_max + 1];
    if (prompt_text("filename: ", name, filename_max)) open_named_path(name);
    return 1;
}

int shell_command(const SessionKey& row) {
    if (settings().restricted) {
        show_status("restricted mode, shelling out disabled");
        return 1;
    }
    char command[command_max + 1];
    if (!prompt_text("command: ", command, command_max)) return 1;
    const bool ran = run_shell_command(command, command[0] != '\0');
    // The terminal may have changed size while the shell had it.
    fix_every_stack();
    show_status(ran ? row.message : row.other);
    return 1;
}

int leave_browser(const SessionKey&) {
    int answer = 0;
    if (!prompt_yes_no("exit: ", answer) || !answer) return 1;
    return save_all_asking() ? 0 : 1;
}

int screen_resized(const SessionKey& row) {
    screen_stop();
    screen_restart();
    show_status(row.message);
    fix_every_stack();
    return 1;
}
