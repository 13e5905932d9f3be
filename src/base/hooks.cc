#include "base/hooks.h"

Hooks& hooks() {
    static Hooks installed;
    return installed;
}

void restore_terminal() {
    if (hooks().restore_terminal) hooks().restore_terminal();
}

bool interrupted() {
    return hooks().interrupted && hooks().interrupted();
}

void status_message(const char* text) {
    if (hooks().show_status) hooks().show_status(text);
}

void save_before_exit() {
    // Taken out first: a failure while saving must not come back here.
    void (*save)() = hooks().save_before_exit;
    hooks().save_before_exit = nullptr;
    if (save) save();
}
