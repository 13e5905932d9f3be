// p and Ctrl-P: the panel printed to a file.

#include <csignal>
#include <fstream>

#include "base/settings.h"
#include "browse/panel.h"
#include "browse/panel_commands.h"
#include "browse/panel_state.h"
#include "tui/prompts.h"
#include "tui/screen.h"

namespace {

// Past the file size limit a write then fails with EFBIG, which is
// reported, instead of ending the process.
class FileSizeSignalIgnored {
  public:
    // The action in force before is saved in old_, and the destructor puts it back.
    FileSizeSignalIgnored() {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigemptyset(&ignore.sa_mask);
        sigaction(SIGXFSZ, &ignore, &old_);
    }
    ~FileSizeSignalIgnored() { sigaction(SIGXFSZ, &old_, nullptr); }
    FileSizeSignalIgnored(const FileSizeSignalIgnored&) = delete;
    FileSizeSignalIgnored& operator=(const FileSizeSignalIgnored&) = delete;

  private:
    struct sigaction old_ = {};
};

// Keeps a file that could not be opened apart from one that failed during writing, as each has its
// own message.
enum class Printed { not_opened, not_written, ok };

// The path is opened exactly as given: no expansion of any kind.
Printed print_panel(const Panel& p, const char* path, bool append) {
    // Declared before the stream and so destroyed after it: the signal stays ignored through the
    // last flush.
    FileSizeSignalIgnored guard;
    std::ofstream out(path, std::ios::out | std::ios::binary |
                                (append ? std::ios::app : std::ios::trunc));
    if (!out.is_open()) return Printed::not_opened;
    p.print_to(out);
    // Closing writes out what is still buffered, so a full disk may show only here; testing the
    // stream before this would miss it.
    out.close();
    return out.fail() ? Printed::not_written : Printed::ok;
}

void report(Printed printed, bool append) {
    switch (printed) {
    case Printed::not_opened:
        show_status(append ? "can't open file" : "can't create file");
        break;
    case Printed::not_written:
        show_status("can't write to file");
        break;
    case Printed::ok:
        show_status(append ? "appended ok" : "wrote ok");
        break;
    }
}

} // namespace

int32_t print_to_named_file(Panel& p) {
    panel_state().lines_drawn = true;
    // One more than the longest name, for the ending zero.
    char name[print_file_max + 1];
    if (!prompt_text("print to filename: ", name, int(print_file_max))) {
        show_status("aborted");
        return 1;
    }
    move_to_row(2);
    int append = 0;
    if (!prompt_yes_no("append: ", append)) {
        show_status("aborted");
        return 1;
    }
    // Stored before printing, so Ctrl-P uses this name even when the print fails; an aborted
    // question leaves the earlier name in place.
    settings().set_print_file(name);
    report(print_panel(p, name, append != 0), append != 0);
    return 1;
}

// Asks nothing: it uses the stored file name and adds to the end of the file.
int32_t append_to_print_file(Panel& p) {
    panel_state().lines_drawn = true;
    report(print_panel(p, settings().print_file, true), true);
    return 1;
}
