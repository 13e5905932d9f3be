#!/usr/bin/env python3
"""Time from start to the first screen: zv started on a 1 GiB file in a
private tmux server until its first screen (banner, title row and the last
field line) shows in the pane, against `cat FILE > /dev/null` and against zv
on a 4 KiB file (the fixed cost of tmux, the polls and the screen), all in
the same run, interleaved. The page cache is warm for every side: the file
is written (or read once) before the first timed run.

Usage: bench_startup.py ZV [RUNS] [--file FILE]

Without --file a 1 GiB file is made under TMPDIR (else /tmp) and removed at
the end; a file given with --file is only read.
"""
import mmap
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

GIB = 1 << 30
COLUMNS, LINES = 160, 50
INIFILE = 'def main { n32 hex "first_word"; n32 dec "second_word"; }\n'
# What the first screen shows: the title row, the banner on the status line
# and the last field line. curses writes them in one refresh, in any order.
FIRST_SCREEN = ("members of main at 0x00000000", "Kelvane for Linux", "second_word : ")
TIMEOUT_S = 60.0


def make_file(path, size):
    block = os.urandom(1 << 20)
    with open(path, "wb") as f:
        for _ in range(size // len(block)):
            f.write(block)
        f.write(block[: size % len(block)])


def warm(path):
    with open(path, "rb") as f:
        while f.read(1 << 20):
            pass


class Tmux:
    """A private tmux server, held up by an idle session, killed on close."""

    def __init__(self, directory):
        self.name = f"zvbench{os.getpid()}"
        self.directory = directory
        self.env = {k: v for k, v in os.environ.items() if k != "TMUX"}
        self.env["TERM"] = self.env.get("TERM") or "xterm"
        self.socket = os.path.join(self.env.get("TMUX_TMPDIR") or "/tmp", f"tmux-{os.getuid()}",
                                   self.name)
        self.runs = 0

    def start(self):
        self("-f", "/dev/null", "new-session", "-d", "-s", "hold", "-x", str(COLUMNS), "-y",
             str(LINES), "sleep 86400")
        self("set-option", "-g", "remain-on-exit", "on")

    def __call__(self, *args):
        return subprocess.run(["tmux", "-L", self.name, *args], cwd=self.directory, env=self.env,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True,
                              check=True).stdout

    def close(self):
        subprocess.run(["tmux", "-L", self.name, "kill-server"], env=self.env,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # The server leaves its socket behind.
        try:
            os.unlink(self.socket)
        except FileNotFoundError:
            pass

    def first_screen(self, command):
        """Seconds from starting `command` in a new window until the first
        screen shows, the peak resident KiB of its process then, and the
        median seconds of one capture-pane (the resolution of the figure)."""
        self.runs += 1
        window = f"hold:run{self.runs}"
        polls = []
        start = time.perf_counter()
        self("new-window", "-d", "-n", f"run{self.runs}", "exec " + command)
        while True:
            before = time.perf_counter()
            screen = self("capture-pane", "-p", "-t", window)
            now = time.perf_counter()
            polls.append(now - before)
            if all(text in screen for text in FIRST_SCREEN):
                break
            if now - start > TIMEOUT_S or self("display", "-p", "-t", window,
                                               "#{pane_dead}").strip() == "1":
                raise RuntimeError("no first screen; the pane shows:\n" + screen.strip())
        elapsed = now - start
        pid = int(self("display", "-p", "-t", window, "#{pane_pid}"))
        peak_kib = peak_resident_kib(pid)
        self("kill-window", "-t", window)
        wait_gone(pid)
        return elapsed, peak_kib, statistics.median(polls)


def peak_resident_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


def wait_gone(pid):
    """The next run must not share the machine with this one's memory."""
    deadline = time.perf_counter() + TIMEOUT_S
    while os.path.exists(f"/proc/{pid}") and time.perf_counter() < deadline:
        time.sleep(0.005)


def time_cat(path):
    with open(os.devnull, "wb") as devnull:
        start = time.perf_counter()
        subprocess.run(["cat", path], stdout=devnull, check=True)
        return time.perf_counter() - start


def time_populate(size):
    """Seconds to map `size` bytes of fresh memory with every page made
    present, as zv's loader gets its buffer; None without MAP_POPULATE."""
    if not hasattr(mmap, "MAP_POPULATE"):
        return None
    start = time.perf_counter()
    buffer = mmap.mmap(-1, size, flags=mmap.MAP_PRIVATE | mmap.MAP_ANONYMOUS | mmap.MAP_POPULATE)
    elapsed = time.perf_counter() - start
    buffer.close()
    return elapsed


def cat_peak_kib(path):
    """cat's own peak resident KiB, through /usr/bin/time: a child spawned
    from python starts with python's pages counted in its peak; None when
    /usr/bin/time is missing."""
    if not os.path.exists("/usr/bin/time"):
        return None
    with open(os.devnull, "wb") as devnull:
        done = subprocess.run(["/usr/bin/time", "-f", "%M", "cat", path], stdout=devnull,
                              stderr=subprocess.PIPE, text=True, check=True)
    return int(done.stderr.split()[-1])


def quoted(text):
    return "'" + text.replace("'", "'\\''") + "'"


def main():
    args = sys.argv[1:]
    given = None
    if "--file" in args:
        at = args.index("--file")
        if at + 1 >= len(args):
            print(__doc__, file=sys.stderr)
            return 2
        given = os.path.abspath(args[at + 1])
        del args[at : at + 2]
    if not args:
        print(__doc__, file=sys.stderr)
        return 2
    zv = os.path.abspath(args[0])
    runs = int(args[1]) if len(args) > 1 else 5
    if shutil.which("tmux") is None:
        print("tmux is not installed", file=sys.stderr)
        return 1

    directory = tempfile.mkdtemp(prefix="zv_bench_startup_")
    tmux = Tmux(directory)
    try:
        with open(os.path.join(directory, "zv.ini"), "w") as f:
            f.write(INIFILE)
        small = os.path.join(directory, "small.bin")
        make_file(small, 4096)
        if given:
            big = given
            warm(big)
        else:
            big = os.path.join(directory, "big.bin")
            make_file(big, GIB)
        size = os.path.getsize(big)
        command = f"{quoted(zv)} -i zv.ini "
        tmux.start()
        # One untimed round, so that zv, cat and tmux are all in the cache.
        tmux.first_screen(command + quoted(small))
        tmux.first_screen(command + quoted(big))
        time_cat(big)
        cat_peak = cat_peak_kib(big)
        figures = {"cat": [], "zv big": [], "zv small": []}
        populate = []
        polls = []
        # Interleaved, so that a busy machine slows every side alike.
        for _ in range(runs):
            figures["cat"].append((time_cat(big), cat_peak))
            populate.append(time_populate(size))
            for name, path in (("zv big", big), ("zv small", small)):
                elapsed, peak, poll = tmux.first_screen(command + quoted(path))
                figures[name].append((elapsed, peak))
                polls.append(poll)
    except (RuntimeError, subprocess.CalledProcessError) as e:
        print(f"bench_startup: {e}", file=sys.stderr)
        return 1
    finally:
        tmux.close()
        shutil.rmtree(directory, ignore_errors=True)

    def row(label, name):
        seconds = [s * 1000 for s, _ in figures[name]]
        peaks = [p for _, p in figures[name] if p is not None]
        peak = f"{max(peaks) / 1024:6.1f} MiB" if peaks else "   n/a"
        print(f"  {label:34} {statistics.median(seconds):8.1f} ms ({min(seconds):.1f})"
              f"  peak RSS {peak}")

    print(f"{size / (1 << 20):.0f} MiB file, page cache warm, median (best) of {runs} runs, "
          f"{COLUMNS}x{LINES} tmux pane")
    row("cat FILE > /dev/null", "cat")
    row("zv FILE, to the first screen", "zv big")
    row("zv on 4 KiB, to the first screen", "zv small")
    zv_ms = statistics.median(s for s, _ in figures["zv big"]) * 1000
    small_ms = statistics.median(s for s, _ in figures["zv small"]) * 1000
    cat_ms = statistics.median(s for s, _ in figures["cat"]) * 1000
    print(f"  zv FILE - zv on 4 KiB (loading)    {zv_ms - small_ms:8.1f} ms"
          f"  = {(zv_ms - small_ms) / cat_ms:.2f} x cat")
    if None not in populate:
        print(f"  fresh memory of its size, populated "
              f"{statistics.median(populate) * 1000:8.1f} ms  (no file: the buffer alone)")
    print(f"  one capture-pane poll (resolution) {statistics.median(polls) * 1000:8.1f} ms")
    return 0


if __name__ == "__main__":
    sys.exit(main())
