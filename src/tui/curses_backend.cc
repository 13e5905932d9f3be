/*
 * Implements the TerminalBackend interface with curses on /dev/tty, to which standard input and
 * output are reopened. start() creates the screen, after saving the terminal modes in
 * restore_on_signal, and stop() undoes the setup; the drawing and input calls between them work on
 * stdscr. SIGHUP and SIGTERM bypass stop(): their handler uses only the saved state to restore the
 * terminal, then lets the signal end the process.
 */
#include "tui/curses_backend.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <curses.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

namespace {
volatile std::sig_atomic_t interrupt_seen = 0;

// What a signal that ends the process needs to put the terminal back,
// prepared while the screen starts: a handler may not call curses.
struct RestoreOnSignal {
    // Stays -1 until start() runs, which tells the handler to leave the terminal alone.
    int fd = -1;
    bool have_modes = false;
    termios modes{};
    // A fixed buffer, because a signal handler may not allocate.
    char reset[256] = {};
    std::size_t reset_length = 0;
};
RestoreOnSignal restore_on_signal;

void on_interrupt(int) {
    interrupt_seen = 1;
    // Installed again because on some systems signal() falls back to the default action after one
    // delivery.
    std::signal(SIGINT, on_interrupt);
}

void on_ending_signal(int sig) {
    const RestoreOnSignal& r = restore_on_signal;
    if (r.fd >= 0) {
        if (r.reset_length) (void)!::write(r.fd, r.reset, r.reset_length);
        if (r.have_modes) ::tcsetattr(r.fd, TCSANOW, &r.modes);
    }
    // Raising the signal again under its default action makes the process end by that signal, so
    // its parent sees the true cause.
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

void append_capability(const char* name) {
    char* text = tigetstr(const_cast<char*>(name));
    // tigetstr gives null for an absent capability and -1 for a name that is not a string
    // capability.
    if (!text || text == reinterpret_cast<char*>(-1)) return;
    RestoreOnSignal& r = restore_on_signal;
    std::size_t n = std::strlen(text);
    // A string that does not fit is left out whole, since half an escape sequence would garble the
    // terminal.
    if (r.reset_length + n >= sizeof r.reset) return;
    std::memcpy(r.reset + r.reset_length, text, n);
    r.reset_length += n;
}

class CursesBackend final : public TerminalBackend {
  public:
    ~CursesBackend() override {
        if (screen_) stop();
    }

    bool start() override {
        // Checked first: a failed reopen would close the standard streams.
        int tty = ::open("/dev/tty", O_RDWR | O_CLOEXEC);
        if (tty < 0) return false;
        ::close(tty);
        if (!std::freopen("/dev/tty", "w", stdout) || !std::freopen("/dev/tty", "r", stdin))
            return false;
        RestoreOnSignal& r = restore_on_signal;
        r.fd = ::fileno(stdout);
        // Read before newterm and the mode calls below change the terminal, so these are the modes
        // to go back to.
        r.have_modes = ::tcgetattr(::fileno(stdin), &r.modes) == 0;
        // newterm, unlike the usual start-up call, returns failure for an
        // unknown terminal instead of ending the process.
        screen_ = newterm(nullptr, stdout, stdin);
        if (!screen_) return false;
        set_term(screen_);
        // Starts the text afresh, so a second start() does not append the strings twice.
        r.reset_length = 0;
        append_capability("sgr0");
        append_capability("cnorm");
        append_capability("rmcup");
        noecho();
        cbreak();
        nonl();
        // In raw mode Ctrl-C and Ctrl-Z arrive as bytes instead of raising signals.
        raw();
        // Curses must not decode function keys: read_byte() hands on the single bytes of their
        // escape sequences.
        keypad(stdscr, FALSE);
        meta(stdscr, TRUE);
        // Ignoring first reveals the earlier setting; a SIGINT that was ignored when the program
        // began stays ignored.
        old_interrupt_ = std::signal(SIGINT, SIG_IGN);
        if (old_interrupt_ != SIG_IGN) std::signal(SIGINT, on_interrupt);
        old_hangup_ = std::signal(SIGHUP, on_ending_signal);
        old_terminate_ = std::signal(SIGTERM, on_ending_signal);
        return true;
    }

    void stop() override {
        // Makes a second call harmless.
        if (!screen_) return;
        noraw();
        nl();
        echo();
        nocbreak();
        endwin();
        delscreen(screen_);
        screen_ = nullptr;
        std::signal(SIGINT, old_interrupt_);
        std::signal(SIGHUP, old_hangup_);
        std::signal(SIGTERM, old_terminate_);
        std::fflush(stdout);
    }

    int columns() const override { return COLS; }
    int lines() const override { return LINES; }

    bool start_colours() override { return has_colors() && start_color() == OK; }
    void define_pair(int pair, int foreground, int background) override {
        if (pair < COLOR_PAIRS) init_pair(short(pair), short(foreground), short(background));
    }
    void use_pair(int pair, bool bold) override {
        wattrset(stdscr, COLOR_PAIR(pair) | (bold ? A_BOLD : A_NORMAL));
    }
    void attributes_off() override { wattrset(stdscr, A_NORMAL); }
    void standout_on() override { wattron(stdscr, A_STANDOUT); }

    void move(int row, int col) override { wmove(stdscr, row, col); }
    void write(const char* text, std::size_t length) override {
        waddnstr(stdscr, text, int(length));
    }
    void erase() override { werase(stdscr); }
    void refresh() override { wrefresh(stdscr); }

    int read_byte(int timeout_ms) override {
        wtimeout(stdscr, timeout_ms);
        int c = wgetch(stdscr);
        // Tested before the mask below, which would turn both special values into ordinary bytes;
        // ERR, being -1, would become 0xff.
        if (c == KEY_RESIZE) return resize_report;
        if (c == ERR) return no_input;
        return c & 0xff;
    }

    int64_t now_ms() override {
        using namespace std::chrono;
        // A steady clock does not jump when the system time is set; only differences between two
        // readings mean anything.
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }

  private:
    SCREEN* screen_ = nullptr;
    void (*old_interrupt_)(int) = SIG_DFL;
    void (*old_hangup_)(int) = SIG_DFL;
    void (*old_terminate_)(int) = SIG_DFL;
};
} // namespace

std::unique_ptr<TerminalBackend> make_curses_backend() {
    return std::make_unique<CursesBackend>();
}
