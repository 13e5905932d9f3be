// Start-up after the options: memory, the initialisation file, the
// disassembler extension, the sessions, then the print-out or the browser.

#include "base/fatal.h"
#include "base/settings.h"
#include "browse/browser.h"
#include "defs/model_tables.h"
#include "defs/model_var.h"
#include "defs/parser.h"
#include "expr/evaluate.h"
#include "host/host_files.h"
#include "main/startup_stages.h"
#include "mem/address_space.h"
#include "print/print_out.h"
#include "sym/dis_ext.h"
#include "sym/sym_table.h"
#include "tui/curses_backend.h"
#include "tui/screen.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>

namespace {

struct ResolvedSession {
    Defn* def = nullptr;
    Field* field = nullptr;
    uint64_t address = 0;
};

void add_memory(const StartupState& state) {
    for (const std::string& arg : state.memory_arguments) {
        SharedStr message;
        if (!address_space().add_memory_argument(arg.c_str(), message))
            fatal_exit("%s: %s", message.c_str(), arg.c_str());
    }
}

void read_initialisation_file(const StartupState& state) {
    // A directory opens as an empty stream: it would read as a file with no
    // definitions. A pipe, as from process substitution, reads as a file.
    std::error_code error;
    std::ifstream file;
    if (!std::filesystem::is_directory(state.inifile, error))
        file.open(state.inifile, std::ios::binary);
    if (!file.is_open()) fatal_exit("can't open %s", state.inifile.c_str());
    std::ostringstream diagnostics;
    bool ok;
    {
        Parser parser(file, diagnostics, state.inifile.c_str());
        for (const std::string& dir : state.include_paths) parser.add_include_dir(dir);
        // Installed, zv's own definitions lie beside the real executable,
        // which is on no search path of its own.
        std::string exe = executable_path(settings().program_path);
        if (std::size_t slash = exe.rfind('/'); slash != std::string::npos)
            parser.add_include_dir(exe.substr(0, slash + 1));
        for (const std::string& symbol : state.defines) parser.define_symbol(symbol);
        ok = parser.parse_file();
    }
    if (!ok) {
        std::fflush(stdout);
        std::fputs(diagnostics.str().c_str(), stderr);
        fatal_exit("error in initialisation file");
    }
    if (Var* limit = find_var("disp_limit")) sym_table().set_display_limit(limit->value);
}

bool read_for_disassembler(uint64_t address, uint8_t* byte) {
    return address_space().fetch_byte(address, *byte);
}

void load_disassembler_extension(const StartupState& state) {
    if (!state.have_disassembler) return;
    DisExt* ext = load_disassembler(state.disassembler.c_str(), read_for_disassembler);
    if (!ext->message.empty()) {
        SharedStr message = ext->message;
        release_disassembler();
        fatal_exit("%.200s: %s", message.c_str(), state.disassembler.c_str());
    }
}

// A fatal error once the disassembler extension is loaded releases it first.
[[noreturn]] void fatal_after_load(const char* message) {
    release_disassembler();
    fatal_exit("%s", message);
}

// The browser on the real terminal. A build without curses can only print.
const char* start_browser(const StartupState& state, const ResolvedSession* sessions,
                          const char* argv0) {
    std::unique_ptr<TerminalBackend> terminal = make_curses_backend();
    if (!terminal) return "the interactive browser is not available in this build: use -p";
    BrowserStart start;
    start.width = state.width;
    start.height = state.height;
    start.restricted = settings().restricted;
    start.program_path = argv0;
    start.inifile_path = state.inifile.c_str();
    start.start_detail = settings().start_detail;
    for (int i = 0; i < session_count; ++i)
        start.sessions[i] = {sessions[i].def, sessions[i].address, sessions[i].field};
    install_backend(terminal.get());
    const char* problem = run_browser(start);
    install_backend(nullptr);
    return problem;
}

} // namespace

int run_after_options(StartupState& state, const char* argv0) {
    settings().program_path = argv0;
    settings().inifile_path = state.inifile.c_str();
    add_memory(state);
    read_initialisation_file(state);
    load_disassembler_extension(state);

    ResolvedSession sessions[session_count];
    for (int i = 0; i < session_count; ++i) {
        const SessionStart& start = state.sessions[i];
        ResolvedSession& s = sessions[i];
        s.def = find_def(start.def_name);
        if (!s.def) fatal_exit("can't find starting definition: %s", start.def_name.c_str());
        if (!start.field_name.empty()) {
            s.field = find_field(s.def, start.field_name);
            if (!s.field)
                fatal_exit("can't find field %s in defn %s", start.field_name.c_str(),
                           start.def_name.c_str());
        }
        if (!evaluate_text(start.address_text.c_str(), false, s.address))
            fatal_after_load("bad address expression");
    }

    if (state.print_mode) {
        // A closed pipe must end with a message, not kill zv silently.
        std::signal(SIGPIPE, SIG_IGN);
        for (int i = 0; i < session_count; ++i) {
            if (!(state.print_selection & (1u << i))) continue;
            const ResolvedSession& s = sessions[i];
            if (!print_definition(s.def, s.address, s.field, settings().start_detail))
                fatal_after_load("can't print definition");
        }
    } else if (const char* message = start_browser(state, sessions, argv0)) {
        fatal_after_load(message);
    }
    return 0; // the process objects are put back at exit
}
