"""A private tmux server running one command, for the terminal tests of the
browser: its own socket, no configuration, killed on leaving the block even
when a case fails."""

import os
import re
import subprocess
import time


class Failure(Exception):
    pass


class Tmux:
    """One tmux server on a socket of its own, running one command."""

    count = 0

    def __init__(self, command, width=80, height=24):
        Tmux.count += 1
        self.socket = f"zvbrowse{os.getpid()}_{Tmux.count}"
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

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        subprocess.run(["tmux", "-L", self.socket, "kill-server"], capture_output=True)
