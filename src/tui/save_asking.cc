/*
 * Offers to write modified sections back, either through the status-line prompt or as plain
 * questions on a pair of streams. On the screen, an Esc or a failed save returns 0 and ends the
 * walk over the address space. On the streams, the walk goes on to the next section whatever the
 * answer, and sections still modified are counted.
 */
#include "tui/save_asking.h"

#include "mem/address_space.h"
#include "mem/mem_section.h"
#include "tui/prompts.h"
#include "tui/screen.h"

#include <cerrno>
#include <string>

int save_section_asking(MemSection& section) {
    if (!section.is_modified()) return 1;
    std::string name = section.name();
    // The fixed words of the question take 18 of the 24 columns held back, so on 80 columns the
    // name is cut to 56 characters and 6 columns stay free for the answer.
    int room = screen_columns() - 24;
    if (room < 0) room = 0;
    if (name.size() > std::size_t(room)) name.resize(std::size_t(room));
    std::string question = "save changes to " + name + ": ";
    move_to_row(2);
    int yes = 0;
    if (!prompt_yes_no(question.c_str(), yes)) {
        show_status("aborted");
        return 0;
    }
    if (!yes) return 1;
    if (!section.save()) {
        show_status((std::string("can't save ") + section.name()).c_str());
        return 0;
    }
    return 1;
}

int save_all_asking() {
    for (MemSection* section : address_space().sections)
        if (!save_section_asking(*section)) return 0;
    show_status("no unsaved changes to memory sections");
    return 1;
}

namespace {
// One answer line; false at the end of input. A signal while waiting is no
// answer.
bool read_line(std::FILE* in, char* line, int size) {
    for (;;) {
        // End of input need not set errno, so a stale EINTR would pass for a signal and the loop
        // would never end.
        errno = 0;
        if (std::fgets(line, size, in)) return true;
        if (errno != EINTR) return false;
        std::clearerr(in);
    }
}
} // namespace

int save_all_asking_on_line(std::FILE* in, std::FILE* out) {
    int unsaved = 0;
    for (MemSection* section : address_space().sections) {
        // Comes round again only after a failed save; the other outcomes break out.
        while (section->is_modified()) {
            std::fprintf(out, "save changes to %s: ", section->name());
            std::fflush(out);
            char answer[102];
            if (!read_line(in, answer, sizeof answer)) {
                std::fputc('\n', out);
                break;
            }
            if (answer[0] == 'n' || answer[0] == 'N') break;
            if (section->save()) break;
            std::fprintf(out, "can't save %s\n", section->name());
        }
        if (section->is_modified()) ++unsaved;
    }
    std::fflush(out);
    return unsaved;
}
