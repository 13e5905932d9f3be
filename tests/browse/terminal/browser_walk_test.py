#!/usr/bin/env python3
"""The browser as a user works with it, in tmux: zv on a copy of an ELF
file with the shipped zv.ini (zv's folder on PATH, as when installed), each
case on a private tmux server killed even when the case fails; the files
on disk are checked byte for byte afterwards."""

import os
import re
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "support"))
from tmux_driver import Failure, Tmux, run_cases  # noqa: E402

ZV = os.path.abspath(sys.argv[1])
WORK = tempfile.mkdtemp(prefix="zvwalk", dir=os.environ.get("TMPDIR") or "/tmp")
ORIGINAL = "/bin/true" if os.path.exists("/bin/true") else ZV
PHDR_SIZE = 56


def zv_command(args, before="", env=""):
    """zv in WORK, after the shell commands `before`, its exit status shown
    after it."""
    path = shlex.quote(os.path.dirname(ZV)) + ':"$PATH"'
    script = (f"cd {shlex.quote(WORK)}; {before} PATH={path} HOME={shlex.quote(WORK)} {env} "
              f"zv {args}; echo \"rc=$?\"; exec sleep 60")
    return "sh -c " + shlex.quote(script)


def fresh_elf(name="elf.bin"):
    path = os.path.join(WORK, name)
    shutil.copy(ORIGINAL, path)
    with open(path, "rb") as f:
        return path, f.read()


def phdrs(data):
    """(address, p_type) of each program header."""
    offset, = struct.unpack_from("<Q", data, 0x20)
    count, = struct.unpack_from("<H", data, 0x38)
    return [(offset + i * PHDR_SIZE, struct.unpack_from("<I", data, offset + i * PHDR_SIZE)[0])
            for i in range(count)]


def same_file(path, expected):
    with open(path, "rb") as f:
        if f.read() != expected:
            raise Failure(f"{path} is not as expected")


def no_stray_files(folder, keep):
    stray = sorted(set(os.listdir(folder)) - set(keep))
    if stray:
        raise Failure(f"left behind in {folder}: {stray}")


def prompt(t, question, answer):
    # The screen's copy loses the trailing space.
    t.wait_for("^" + re.escape(question.rstrip()))
    if answer:
        t.type(answer)
    t.send("Enter")


def open_program_headers(t):
    """From the first screen to the members of the first program header."""
    t.wait_for("^Kelvane for Linux")
    t.wait_for(r"^ELF64 header +: \+\+ 0x0+->elf64_ehdr")
    t.send("Enter")
    t.wait_for("^members of elf64_ehdr at 0x00000000")
    t.send("f")
    # The ELF64 copy of e_phoff, the one with a value (the ELF32 one is absent).
    prompt(t, "find: ", "0x0000000000000040->elf64_phdr")
    prompt(t, "forwards: yes no", "")
    t.wait_for("^found pattern ok")
    t.send("Enter")


def edit_first_p_flags(t, first):
    """p_flags of the first program header becomes 7; returns the address."""
    t.wait_for(f"^members of elf64_phdr at 0x{first:08x}")
    t.send("Down")
    t.send("=")
    prompt(t, "new value: ", "7")
    t.wait_for("^applied changes\n(.*\n)*p_flags +: \\+\\+ R\\|W\\|X")
    return first + 4


def test_walk_step_slide_filter_retype_edit_save_and_leave():
    path, data = fresh_elf()
    headers = phdrs(data)
    first = headers[0][0]
    stack = next(a for a, kind in headers if kind == 0x6474e551)
    with Tmux(zv_command("elf.bin")) as t:
        open_program_headers(t)
        t.wait_for(f"^members of elf64_phdr at 0x{first:08x}")
        # Stepping by one byte and back, then by a whole entry.
        t.send(")")
        t.wait_for(f"^members of elf64_phdr at 0x{first + 1:08x}(.*\n)*stepped forwards by 1")
        t.send("(")
        t.wait_for(f"^members of elf64_phdr at 0x{first:08x}(.*\n)*stepped backwards by 1")
        t.send("#")
        prompt(t, "delta: ", f"{PHDR_SIZE:#x}")
        t.send(">")
        t.wait_for(f"^members of elf64_phdr at 0x{first + PHDR_SIZE:08x}")
        t.wait_for(f"^stepped forwards by 0x{PHDR_SIZE:016x}")
        # Sliding on to the entry whose own type is GNU_STACK.
        t.send("S-F1")
        prompt(t, "pattern (or blank): ", "p_type   : ++ GNU_STACK")
        t.wait_for("^pattern set")
        t.send("]")
        prompt(t, "slide forwards until match: one all all-in-order", "")
        prompt(t, "refreshing: nothing address all", "")
        prompt(t, "scan forwards until address (~0 is the default): ", "")
        t.wait_for(f"^members of elf64_phdr at 0x{stack:08x}(.*\n)*found a match\n"
                   "p_type +: \\+\\+ GNU_STACK\np_flags +: \\+\\+ R\\|W")
        # Only the address lines, then back.
        t.send("i")
        # The ELF64 copies, those with a value (the ELF32 ones are absent).
        prompt(t, "include lines matching: ", "addr  : ++")
        text = t.wait_for(f"^members of elf64_phdr at 0x{stack:08x}, include addr  : \\+\\+")
        lines = [line.split(":")[0].strip() for line in text.splitlines()[3:] if line.strip()]
        if lines != ["p_vaddr", "p_paddr"]:
            raise Failure(f"included lines: {lines}\n{text}")
        t.send("Escape")
        t.wait_for("^p_type +: \\+\\+ GNU_STACK")
        # p_align in decimal, then doubled through the dot value.
        t.send("End", "Up")
        t.send("d")
        align, = struct.unpack_from("<Q", data, stack + 0x30)
        t.wait_for(f"^display number in decimal\n(.*\n)*p_align +: \\+\\+ {align}$")
        t.send("=")
        prompt(t, "new value: ", ". * 4")
        t.wait_for(f"^applied changes\n(.*\n)*p_align +: \\+\\+ {align * 4}$")
        t.send("M-w")
        prompt(t, "save changes to elf.bin: yes no", "")
        t.wait_for("^no unsaved changes to memory sections")
        t.send("q")
        prompt(t, "exit: yes no", "")
        t.wait_for("^rc=0")
    expected = bytearray(data)
    struct.pack_into("<Q", expected, stack + 0x30, align * 4)
    same_file(path, bytes(expected))
    no_stray_files(WORK, ["elf.bin"])


def test_leaving_with_unsaved_changes_asks_first():
    path, data = fresh_elf()
    with Tmux(zv_command("elf.bin")) as t:
        open_program_headers(t)
        edit_first_p_flags(t, phdrs(data)[0][0])
        t.send("q")
        prompt(t, "exit: yes no", "")
        t.wait_for("^save changes to elf.bin: yes no")
        t.send("Escape")
        t.wait_for("^aborted")
        t.send("M-x")
        prompt(t, "exit: yes no", "")
        t.wait_for("^save changes to elf.bin: yes no")
        t.send("n", "Enter")
        t.wait_for("^rc=0")
    same_file(path, data)


def test_a_failed_save_keeps_the_browser_and_the_file():
    path, data = fresh_elf()
    # Blocks of 512 bytes (1024 in some shells): either way below the file.
    blocks = len(data) // 1024 // 2
    with Tmux(zv_command("elf.bin", f"ulimit -f {blocks};")) as t:
        open_program_headers(t)
        edit_first_p_flags(t, phdrs(data)[0][0])
        t.send("M-w")
        prompt(t, "save changes to elf.bin: yes no", "")
        t.wait_for("^can't save elf.bin$")
        same_file(path, data)
        no_stray_files(WORK, ["elf.bin"])
        t.send("r")
        t.wait_for("^refreshed screen(.*\n)*p_flags +: \\+\\+ R\\|W\\|X")
        t.send("q")
        prompt(t, "exit: yes no", "")
        prompt(t, "save changes to elf.bin: yes no", "")
        t.wait_for("^can't save elf.bin$")
        t.send("q")
        prompt(t, "exit: yes no", "")
        t.wait_for("^save changes to elf.bin: yes no")
        t.send("n", "Enter")
        t.wait_for("^rc=0")
    same_file(path, data)
    no_stray_files(WORK, ["elf.bin"])


def test_a_failed_save_in_place_keeps_the_file():
    # A file with a second name is written in place, not replaced.
    path, data = fresh_elf()
    os.link(path, os.path.join(WORK, "link.bin"))
    blocks = len(data) // 1024 // 2
    try:
        with Tmux(zv_command("elf.bin", f"ulimit -f {blocks};")) as t:
            open_program_headers(t)
            edit_first_p_flags(t, phdrs(data)[0][0])
            t.send("M-w")
            prompt(t, "save changes to elf.bin: yes no", "")
            t.wait_for("^can't save elf.bin$")
            t.send("q")
            prompt(t, "exit: yes no", "")
            t.wait_for("^save changes to elf.bin: yes no")
            t.send("n", "Enter")
            t.wait_for("^rc=0")
        same_file(path, data)
        no_stray_files(WORK, ["elf.bin", "link.bin"])
    finally:
        os.unlink(os.path.join(WORK, "link.bin"))


def test_a_save_into_a_read_only_folder_fails_cleanly():
    if os.geteuid() == 0:
        print("skip a read-only folder: root may write there")
        return
    folder = os.path.join(WORK, "ro")
    os.mkdir(folder)
    path = os.path.join(folder, "elf.bin")
    shutil.copy(ORIGINAL, path)
    with open(path, "rb") as f:
        data = f.read()
    os.chmod(path, 0o444)
    os.chmod(folder, 0o555)
    try:
        with Tmux(zv_command("ro/elf.bin")) as t:
            open_program_headers(t)
            edit_first_p_flags(t, phdrs(data)[0][0])
            t.send("M-w")
            prompt(t, "save changes to ro/elf.bin: yes no", "")
            t.wait_for("^can't save ro/elf.bin$")
            t.send("q")
            prompt(t, "exit: yes no", "")
            t.wait_for("^save changes to ro/elf.bin: yes no")
            t.send("n", "Enter")
            t.wait_for("^rc=0")
        same_file(path, data)
        no_stray_files(folder, ["elf.bin"])
    finally:
        os.chmod(folder, 0o755)
        shutil.rmtree(folder, ignore_errors=True)


def test_a_screen_too_small_to_go_on_still_asks_to_save():
    path, data = fresh_elf()
    with Tmux(zv_command("elf.bin"), 80, 24) as t:
        open_program_headers(t)
        flags = edit_first_p_flags(t, phdrs(data)[0][0])
        t.tmux("resize-window", "-t", "t", "-x", "30", "-y", "24")
        t.wait_for("zv: screen too thin, retry:$")
        t.send("n", "Enter")
        t.wait_for("save changes to elf.bin:$")
        t.send("y", "Enter")
        t.wait_for("^rc=3")
    expected = bytearray(data)
    struct.pack_into("<I", expected, flags, 7)
    same_file(path, bytes(expected))
    no_stray_files(WORK, ["elf.bin"])


def test_a_resize_during_a_prompt_redraws_at_the_new_size():
    fresh_elf()
    with Tmux(zv_command("elf.bin"), 80, 24) as t:
        t.wait_for("^Kelvane for Linux")
        t.send("?")
        t.wait_for("^evaluate:")
        t.tmux("resize-window", "-t", "t", "-x", "100", "-y", "30")
        t.type("1")
        t.send("Enter", "Enter")
        text = t.wait_for("^resized")
        title = text.splitlines()[0]
        if len(title) != 100 or not title.endswith(" 1   1"):
            raise Failure(f"the title is not drawn across 100 columns:\n{text}")
        t.send("q", "Enter")
        t.wait_for("^rc=0")


def test_a_hang_up_writes_nothing():
    path, data = fresh_elf()
    with Tmux(zv_command("elf.bin")) as t:
        open_program_headers(t)
        edit_first_p_flags(t, phdrs(data)[0][0])
        shell = t.tmux("display-message", "-p", "-t", "t", "#{pane_pid}").strip()
        found = subprocess.run(["pgrep", "-P", shell], capture_output=True, text=True)
        subprocess.run(["kill", "-HUP", found.stdout.split()[0]], check=True)
        t.wait_for("^rc=129")
    same_file(path, data)
    no_stray_files(WORK, ["elf.bin"])


def test_esc_stops_a_long_slide():
    fresh_elf()
    with Tmux(zv_command("elf.bin")) as t:
        open_program_headers(t)
        t.send("S-F2")
        prompt(t, "pattern (or blank): ", "no such text anywhere")
        t.send("]")
        prompt(t, "slide forwards until match: one all all-in-order", "")
        t.wait_for("^refreshing: nothing address all")
        t.send("Home", "Enter")
        prompt(t, "scan forwards until address (~0 is the default): ", "")
        t.wait_for("^power address sliding...")
        t.send("Escape")
        text = t.wait_for("^interrupted")
        address = int(re.match(r"members of elf64_phdr at 0x([0-9a-f]+)", text).group(1), 16)
        if address <= phdrs(open(os.path.join(WORK, "elf.bin"), "rb").read())[0][0]:
            raise Failure(f"the slide did not move:\n{text}")
        t.send("q")
        prompt(t, "exit: yes no", "")
        t.wait_for("^rc=0")


def test_esc_stops_a_long_search():
    # Every line sums a large file, so that a search through all of them
    # takes far longer than the test waits.
    with open(os.path.join(WORK, "slow.ini"), "w") as f:
        f.write('def slow { expr "sum(n8, 0, 400000, 1, 0)" dec "s"; }\n'
                'def main { 4096 slow open "rows"; }\n')
    with open(os.path.join(WORK, "zero.bin"), "wb") as f:
        f.write(bytes(400000))
    with Tmux(zv_command("-i slow.ini -f rows zero.bin")) as t:
        t.wait_for(r"^\[0x001\] : \{0\}", timeout=20)
        t.send("f")
        prompt(t, "find: ", "no such text")
        prompt(t, "forwards: yes no", "")
        t.wait_for("^searching for pattern ...", timeout=20)
        t.send("Escape")
        t.wait_for("^interrupted", timeout=20)
        t.send("q")
        prompt(t, "exit: yes no", "")
        t.wait_for("^rc=0", timeout=20)


def main():
    return run_cases(globals(), WORK)


if __name__ == "__main__":
    sys.exit(main())
