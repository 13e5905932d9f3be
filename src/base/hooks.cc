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
