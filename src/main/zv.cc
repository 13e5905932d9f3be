// zv: a full-screen terminal browser and editor of binary data.

#include "base/fatal.h"
#include "base/settings.h"
#include "host/host_files.h"
#include "main/process_objects.h"
#include "main/startup_stages.h"
#include "main/startup_state.h"
#include "main/usage.h"

#include <csignal>

int main(int argc, char** argv) {
    install_out_of_memory_handler();
    create_process_objects();
    // A write past a file-size limit must fail the save, not kill zv.
    std::signal(SIGXFSZ, SIG_IGN);
    StartupState state;
    state.inifile = default_inifile(argc > 0 ? argv[0] : "zv");
    if (argc < 2) show_usage();
    read_options(argc, argv, state);
    if (settings().start_detail < 0) settings().start_detail = 0;
    return run_after_options(state, argv[0]);
}
