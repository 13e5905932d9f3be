/*
 * Builds the shared options on first use and keeps the address mask in step with its width.
 */
#include "base/settings.h"

#include "base/process_state.h"

#include <cstdio>

Settings& settings() {
    struct Registered {
        Settings settings;
        Registered() {
            // Hooked from the static's constructor, so the restoring of defaults is registered
            // once.
            on_process_reset([] { ::settings() = Settings{}; });
        }
    };
    static Registered instance;
    return instance.settings;
}

void Settings::set_address_bits(uint32_t bits) {
    address_bits = bits;
    address_mask = mask_for_bits(bits);
}

void Settings::set_print_file(const char* name) {
    // A longer name is cut to 200 characters and still terminated.
    std::snprintf(print_file, sizeof print_file, "%s", name);
}
