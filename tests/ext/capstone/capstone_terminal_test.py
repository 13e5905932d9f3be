#!/usr/bin/env python3
"""zvcapstone in zv itself: zv loads it with -C capstone and is driven in
tmux, each case on a private tmux server that is killed even when the case
fails. Usage: capstone_terminal_test.py ZV"""

import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from tmux_driver import Failure, Tmux  # noqa: E402

ZV = os.path.abspath(sys.argv[1])
WORK = tempfile.mkdtemp(prefix="zvcapstone", dir=os.environ.get("TMPDIR") or "/tmp")

# x86-64 at 0x1000: push rbp; mov rbp, rsp; call 0x1019; ret; then bytes
# that do not decode in 64-bit code. Thumb at 0x2000: movs r0, #1; bx lr.
X86 = bytes.fromhex("554889e5e810000000c3") + b"\x06" * 16
THUMB = bytes.fromhex("01207047")


def start_zv():
    for name, data in (("x86.bin", X86), ("thumb.bin", THUMB)):
        with open(os.path.join(WORK, name), "wb") as f:
            f.write(data)
    with open(os.path.join(WORK, "zv.ini"), "w") as f:
        f.write('def main { n8 "x"; }\n')
    with open(os.path.join(WORK, "syms.arm"), "w") as f:
        f.write("start 1000\nhelper 1019\n")
    script = (f"cd {shlex.quote(WORK)}; HOME={shlex.quote(WORK)} {shlex.quote(ZV)} -i zv.ini -y syms.arm "
              f"-C capstone x86.bin@0x1000 thumb.bin@0x2000; echo \"rc=$?\"; exec sleep 60")
    tmux = Tmux("sh -c " + shlex.quote(script), 100, 24)
    tmux.wait_for("^members of main")
    return tmux


def test_x86_code_panel_with_symbols():
    with start_zv() as t:
        t.answer("C", "address: ", "0x1000")
        screen = t.wait_for(r"^\.\.\. disassembly stops")
        lines = [l.rstrip() for l in screen.splitlines()[3:8]]
        want = ["push rbp", "mov rbp, rsp", "call helper", "ret", "... disassembly stops"]
        if lines != want:
            raise Failure(f"code panel {lines!r}, expected {want!r}:\n{screen}")


def test_options_pick_thumb_and_name_a_bad_word():
    with start_zv() as t:
        t.answer("D", "options: ", "arch=vax mode=thumb")
        t.wait_for("^bad option: arch=vax")
        t.answer("D", "options: ", "arch=arm mode=thumb")
        t.answer("C", "address: ", "0x2000")
        # The whole panel, not its first lines: under the sanitizers the last
        # line can follow a refresh later.
        t.wait_for(r"^movs r0, #1\s*\nbx lr\s*\n\.\.\. can't fetch data")


def test_unmapped_address_and_leaving():
    with start_zv() as t:
        t.answer("C", "address: ", "0x9000")
        t.wait_for(r"^\.\.\. can't fetch data")
        t.send("Escape")
        t.wait_for("^members of main")
        t.send("q")
        t.wait_for("^exit: yes no")
        t.send("Enter")
        t.wait_for("^rc=0")


def main():
    if not shutil.which("tmux"):
        print("tmux not found")
        return 1
    failed = 0
    try:
        for name, case in sorted(globals().items()):
            if name.startswith("test_") and callable(case):
                try:
                    case()
                    print(f"ok   {name}")
                except Failure as e:
                    failed += 1
                    print(f"FAIL {name}\n{e}")
    finally:
        shutil.rmtree(WORK, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
