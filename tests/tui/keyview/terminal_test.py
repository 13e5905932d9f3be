#!/usr/bin/env python3
"""What only a real terminal shows: the key viewer driven in tmux, each
case on a private tmux server that is killed even when the case fails."""

import os
import re
import shlex
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from tmux_driver import Failure, Tmux, run_cases, same_modes  # noqa: E402

KEYVIEW = os.path.abspath(sys.argv[1])
WORK = tempfile.mkdtemp(prefix="zvtui", dir=os.environ.get("TMPDIR") or "/tmp")


def wrapped(name, env=""):
    """keyview between two stty -a records, its exit status shown after it."""
    before, after = os.path.join(WORK, name + ".before"), os.path.join(WORK, name + ".after")
    script = (f"stty -a > {before}; {env} {shlex.quote(KEYVIEW)}; echo \"rc=$?\"; "
              f"stty -a > {after}; exec sleep 60")
    return "sh -c " + shlex.quote(script), before, after



def keys_shown(text):
    return dict(re.findall(r"^#(\d+) 0x[0-9a-f]{4} (\S+)", text, re.M))


KEYS = [("Left", "Left"), ("Right", "Right"), ("Up", "Up"), ("Down", "Down"),
        ("Home", "Home"), ("End", "End"), ("PPage", "PgUp"), ("NPage", "PgDn"),
        ("IC", "Insert"), ("DC", "Delete"), ("C-Home", "Ctrl+Home"), ("C-End", "Ctrl+End"),
        ("C-PPage", "Ctrl+PgUp"), ("M-NPage", "Alt+PgDn"), ("C-Left", "Ctrl+Left"),
        ("C-Right", "Ctrl+Right"), ("M-Up", "Alt+Up"), ("S-Down", "Shift+Down"),
        ("M-x", "Alt+X"), ("C-a", "Ctrl-A")]
for n in range(1, 13):
    KEYS += [(f"F{n}", f"F{n}"), (f"S-F{n}", f"Shift+F{n}"), (f"C-F{n}", f"Ctrl+F{n}"),
             (f"M-F{n}", f"Alt+F{n}")]


def test_keys_and_quitting():
    command, before, after = wrapped("keys")
    with Tmux(command, 80, 100) as t:
        t.wait_for("^keys: 0")
        t.send(*[k for k, _ in KEYS])
        text = t.wait_for(f"^#{len(KEYS)} ")
        shown = keys_shown(text)
        wrong = [(k, name, shown.get(str(i + 1))) for i, (k, name) in enumerate(KEYS)
                 if shown.get(str(i + 1)) != name]
        if wrong:
            raise Failure(f"keys decoded wrongly (tmux key, wanted, shown): {wrong}")
        t.send("C-x")
        t.wait_for("^rc=0")
    same_modes(before, after)


def test_escape_timing():
    command, _, _ = wrapped("esc")
    with Tmux(command) as t:
        t.wait_for("^keys: 0")
        t.send("Escape")
        t.send("x")
        t.wait_for("^#1 0x4058 Alt\\+X")
        sent = time.monotonic()
        t.send("Escape")
        time.sleep(0.4)
        if "#2 " in t.screen():
            raise Failure("a lone Esc arrived before its second was over")
        t.wait_for("^#2 0x001b Esc", 4)
        if time.monotonic() - sent < 0.9:
            raise Failure("a lone Esc arrived too early")
        t.send("Escape")
        t.send("X")
        t.wait_for("^#3 0x001b Esc\n#4 0x0058 X", 4)


def test_interrupt_is_a_key():
    command, _, _ = wrapped("int")
    with Tmux(command) as t:
        t.wait_for("^keys: 0")
        t.send("C-c")
        t.wait_for("^#1 0x0003 Ctrl-C")
        os.kill(t.command_pid(), signal.SIGINT)
        time.sleep(0.2)
        t.send("k")
        t.wait_for("^#2 0x006b k")


def test_shell_command_and_screen_back():
    command, before, after = wrapped("shell")
    with Tmux(command) as t:
        t.wait_for("^keys: 0")
        t.send("C-e")
        t.wait_for("^shell ran")
        t.wait_for("press return to return to zv")
        t.send("Enter")
        t.wait_for("^#1 0x0005 Ctrl-E")
        text = t.wait_for("^keyview: Ctrl-X quits")
        if "shell ran" in text:
            raise Failure("the screen was not restored after the shell command")
        t.send("C-x")
        t.wait_for("^rc=0")
    same_modes(before, after)


def test_sizes():
    for width, height, message in [(39, 10, "screen too thin"),
                                   (80, 5, "screen has too few lines")]:
        command, before, after = wrapped(f"size{width}")
        with Tmux(command, width, height) as t:
            t.wait_for(f"^zv: {message}\n(.*\n)*rc=1")
        same_modes(before, after)


def test_restored_on_every_way_out():
    for name, how in [("fatal", "C-f"), ("term", signal.SIGTERM), ("hup", signal.SIGHUP)]:
        command, before, after = wrapped(name)
        with Tmux(command) as t:
            t.wait_for("^keys: 0")
            if isinstance(how, str):
                t.send(how)
                t.wait_for("^zv: fatal on request\n(.*\n)*rc=1")
            else:
                os.kill(t.command_pid(), how)
                t.wait_for(f"^rc={128 + how}")
        same_modes(before, after)


def test_resize_asks_until_the_size_fits():
    command, _, _ = wrapped("resize")
    with Tmux(command) as t:
        t.wait_for("^keys: 0")
        t.tmux("resize-window", "-t", "t", "-x", "30")
        t.wait_for("zv: screen too thin, retry:")
        t.tmux("resize-window", "-t", "t", "-x", "80")
        # The pane may take a moment to take the new size: answer each question.
        for _ in range(10):
            time.sleep(0.2)
            t.send("y", "Enter")
            time.sleep(0.2)
            if "0x010e Resize" in t.screen():
                break
        t.wait_for("^#\\d+ 0x010e Resize")


def test_cannot_start():
    command, _, _ = wrapped("unknown", "TERM=unknown-terminal")
    with Tmux(command) as t:
        t.wait_for("^zv: can't initialise screen\n(.*\n)*rc=1")
    alone = subprocess.run([KEYVIEW], stdin=subprocess.DEVNULL, capture_output=True, text=True,
                           start_new_session=True, timeout=20)
    if alone.returncode != 1 or alone.stderr != "zv: can't initialise screen\n":
        raise Failure(f"without a terminal: {alone.returncode} {alone.stderr!r}")


def main():
    return run_cases(globals(), WORK)

if __name__ == "__main__":
    sys.exit(main())
