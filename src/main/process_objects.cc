#include "main/process_objects.h"

#include "base/process_state.h"
#include "base/settings.h"
#include "defs/model_tables.h"
#include "mem/address_space.h"
#include "sym/sym_table.h"

#include <cstdlib>

void create_process_objects() {
    (void)settings();
    (void)sym_table();
    (void)def_tables();
    (void)address_space();
    // Registered after the objects exist, so it runs before their own
    // destructors: the disassembler, the sections and then the extensions
    // go first, each as it was made.
    std::atexit(reset_process_state);
}
