/*
 * Chooses a panel by what the path turns out to be and hands it over only once the directory or
 * file has opened. A failure ends in a status message and an early return.
 */
#include "browse/open_path.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include "browse/dir_reader.h"
#include "browse/panel_commands.h"
#include "browse/panel_dir.h"
#include "browse/panel_text.h"
#include "tui/screen.h"

void open_path(const char* path) {
    struct stat status;
    // stat follows symbolic links, so a link to a directory opens as a directory.
    if (stat(path, &status) != 0) {
        show_status("can't stat file");
        return;
    }
    if (S_ISDIR(status.st_mode)) {
        DirReader dir;
        if (const int error = dir.open(path)) {
            char message[64];
            std::snprintf(message, sizeof message, "can't open directory: %s",
                          dir_error_message(error));
            show_status(message);
            return;
        }
        hand_over(new PanelDir(path, dir));
        return;
    }
    std::ifstream in(path, std::ios::in | std::ios::binary);
    if (!in.is_open()) {
        show_status("can't open file");
        return;
    }
    // The stream is a local and closes on return.
    hand_over(new PanelText(path, in));
}
