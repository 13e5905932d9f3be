"""A private tmux server running one command, for the tests that drive a
real terminal: its own socket, no configuration, killed on leaving the block
even when a case fails. The tests find it with
sys.path.insert(0, <tests>/support)."""

import os
import re
import shutil
import subprocess
import time


class Failure(Exception):
    pass


def same_modes(before, after):
    """Two `stty -a` records name the same terminal modes."""
    def modes(path):
        with open(path) as f:
            return f.read().split("\n", 1)[1]  # the first line holds the size
    if modes(before) != modes(after):
        raise Failure(f"terminal modes not restored:\n{modes(before)}\n---\n{modes(after)}")


def run_cases(cases, work):
    """Runs every test_ function of `cases` (a module's globals), reports
    each, removes the folder `work`; the exit status."""
    failed = 0
    for name, test in [(n, f) for n, f in cases.items() if n.startswith("test_") and callable(f)]:
        try:
            test()
            print(f"ok   {name}")
        except Exception as e:  # every case runs, each failure is reported
            failed += 1
            print(f"FAIL {name}: {e}")
    shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


class Tmux:
    """One tmux server on a socket of its own, running one command."""

    count = 0

    def __init__(self, command, width=80, height=24, prefix="zvterm"):
        Tmux.count += 1
        self.socket = f"{prefix}{os.getpid()}_{Tmux.count}"
        self.tmux("new-session", "-d", "-s", "t", "-x", str(width), "-y", str(height), command)

    def tmux(self, *args):
        done = subprocess.run(["tmux", "-L", self.socket, "-f", "/dev/null", *args],
                              capture_output=True, text=True, timeout=20)
        if done.returncode != 0:
            raise Failure(f"tmux {' '.join(args)}: {done.stderr.strip()}")
        return done.stdout

    def send(self, *keys):
        self.tmux("send-keys", "-t", "t", *keys)

    def type(self, text):
        """Literal text, no key names."""
        self.tmux("send-keys", "-t", "t", "-l", text)

    def screen(self):
        return self.tmux("capture-pane", "-p", "-t", "t")

    def wait_for(self, pattern, timeout=5.0):
        end = time.monotonic() + timeout
        while True:
            text = self.screen()
            if re.search(pattern, text, re.M):
                return text
            if time.monotonic() > end:
                raise Failure(f"no {pattern!r} on the screen:\n{text}")
            time.sleep(0.05)

    def answer(self, key, prompt, text):
        """Presses `key`, waits for the prompt, types `text` and Enter."""
        self.send(key)
        self.wait_for("^" + re.escape(prompt.rstrip()))
        self.send("-l", text)
        self.send("Enter")

    def command_pid(self):
        """The process the pane's shell started."""
        shell = self.tmux("display-message", "-p", "-t", "t", "#{pane_pid}").strip()
        found = subprocess.run(["pgrep", "-P", shell], capture_output=True, text=True)
        return int(found.stdout.split()[0])

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)
        # tmux leaves the socket file behind; every run would add one.
        folder = os.path.join(os.environ.get("TMUX_TMPDIR") or "/tmp", f"tmux-{os.getuid()}")
        try:
            os.unlink(os.path.join(folder, self.socket))
        except OSError:
            pass
