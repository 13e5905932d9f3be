#!/usr/bin/env python3
"""The browser in a real terminal: zv driven in tmux on a copy of an ELF
file with the shipped zv.ini, each case on a private tmux server that is
killed even when the case fails."""

import os
import shlex
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from tmux_driver import Failure, Tmux, run_cases, same_modes  # noqa: E402

ZV = os.path.abspath(sys.argv[1])
WORK = tempfile.mkdtemp(prefix="zvbrowse", dir=os.environ.get("TMPDIR") or "/tmp")


def zv_command(name, args, env=""):
    """zv in WORK between two stty -a records, its exit status shown after it."""
    before, after = os.path.join(WORK, name + ".before"), os.path.join(WORK, name + ".after")
    script = (f"cd {shlex.quote(WORK)}; stty -a > {before}; HOME={shlex.quote(WORK)} {env} "
              f"{shlex.quote(ZV)} {args}; echo \"rc=$?\"; stty -a > {after}; exec sleep 60")
    return "sh -c " + shlex.quote(script), before, after



def test_start_walk_sessions_and_leave():
    command, before, after = zv_command("walk", "elf.bin")
    with Tmux(command) as t:
        text = t.wait_for("^Kelvane for Linux")
        if not text.startswith("members of main at 0x00000000"):
            raise Failure(f"first screen:\n{text}")
        t.wait_for("^ELF64 header +: ")
        t.send("M-k")
        t.wait_for("^--- session 9 -+\n  members of main at 0x00000000")
        t.send("M-2")
        t.wait_for("^switching to session 2")
        t.send("M-1")
        t.wait_for("^sessions")
        t.send("F4")
        t.wait_for("^members of main")
        t.send("M-v")
        t.wait_for("^filename:")
        t.send("zv.hlp", "Enter")
        t.wait_for("^zv.hlp +0/[0-9]+ +1 +2\n(.*\n)*MOVING")
        t.send("q")
        t.wait_for("^exit: yes no")
        t.send("n", "Enter")
        t.send("M-x")
        t.wait_for("^exit: yes no")
        t.send("Enter")
        t.wait_for("^rc=0")
    same_modes(before, after)


def test_resize_redraws_at_the_new_size():
    command, _, _ = zv_command("resize", "elf.bin")
    with Tmux(command, 80, 12) as t:
        t.wait_for("^Kelvane for Linux")
        t.send("M-k")
        t.wait_for("^sessions")
        t.tmux("resize-window", "-t", "t", "-x", "100", "-y", "30")
        text = t.wait_for("^resized")
        if "Note: this list only valid at time of creation" not in text:
            raise Failure(f"the longer screen shows no more lines:\n{text}")
        t.send("q", "Enter")
        t.wait_for("^rc=0")


def test_esc_stops_automatic_refresh():
    command, _, _ = zv_command("refresh", "elf.bin")
    with Tmux(command) as t:
        t.wait_for("^Kelvane for Linux")
        t.send("M-u")
        t.wait_for("^interval:")
        t.send("Home", "Enter")
        t.wait_for(r"^auto-refreshing [.*]{5}")
        t.send("Escape")
        t.wait_for("^auto-refreshing stopped")
        t.send("q", "Enter")
        t.wait_for("^rc=0")


def test_start_failures():
    for name, args, env, width, message in [
            ("thin", "elf.bin", "", 39, "zv: screen too thin"),
            ("term", "elf.bin", "TERM=unknown-terminal-zv", 80, "zv: can't initialise screen"),
            ("width", "-w 100 elf.bin", "", 80, "zv: can't initialise screen")]:
        command, before, after = zv_command(name, args, env)
        with Tmux(command, width, 24) as t:
            t.wait_for(f"^{message}\n(.*\n)*rc=1")
        same_modes(before, after)


def test_termination_restores_the_terminal():
    command, before, after = zv_command("signal", "elf.bin")
    with Tmux(command) as t:
        t.wait_for("^Kelvane for Linux")
        shell = t.tmux("display-message", "-p", "-t", "t", "#{pane_pid}").strip()
        found = subprocess.run(["pgrep", "-P", shell], capture_output=True, text=True)
        subprocess.run(["kill", "-TERM", found.stdout.split()[0]], check=True)
        t.wait_for("^rc=143")
    same_modes(before, after)


def main():
    shutil.copy("/bin/true" if os.path.exists("/bin/true") else ZV, os.path.join(WORK, "elf.bin"))
    shutil.copy(os.path.join(os.path.dirname(ZV), "zv.hlp"), os.path.join(WORK, "zv.hlp"))
    return run_cases(globals(), WORK)


if __name__ == "__main__":
    sys.exit(main())
