#!/usr/bin/env python3
"""Reads every example of docs/language.md with zv.

A ```zv block must read without a single message; a ```zv-error block must
draw at least one, and every "// Error: ..." or "// Warning: ..." comment in
it must be among them. zv drops the messages of a file that reads well, so
each block is followed by a line that no statement can begin: the parse then
always fails there, and zv prints everything it noted on the way. A block
that reads cleanly shows exactly that one error, at that line.

Each block is read on its own with -p, a 256-byte file at address 0 (the
bytes 0 to 255) and a symbol table of kernel_start (0), jiffies (0x40) and
init_task (0x80), so that examples may read memory and name symbols while
the file is parsed. Files they include are found beside zv.

Usage: language_examples_test.py ZV SOURCE-DIR
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

END_LINE = "zvdoc_end_of_example"
END_MESSAGE = (
    "Error: Expected map, def, include, set, unset, align, attribute or defm, found " + END_LINE
)
SYMBOLS = "kernel_start 0\njiffies 40\ninit_task 80\n"
QUOTED = re.compile(r"//\s*((?:Error|Warning): .*?)\s*$")


class Block:
    def __init__(self, kind, line, section):
        self.kind = kind
        self.line = line
        self.section = section
        self.text = []


def blocks_of(path):
    """The ```zv and ```zv-error blocks, with the line of their opening fence
    and the heading they stand under."""
    found, current, section = [], None, ""
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if current is not None:
                if line.strip() == "```":
                    found.append(current)
                    current = None
                else:
                    current.text.append(line)
            elif line.startswith("#"):
                section = line.lstrip("#").strip()
            elif line.strip() in ("```zv", "```zv-error"):
                current = Block(line.strip()[3:], number, section)
    if current is not None:
        sys.exit(f"{path}:{current.line}: block is not closed")
    return found


def messages_of(zv, directory, block):
    """zv's messages for the block, and whether it read up to its end."""
    ini = os.path.join(directory, "example.ini")
    lines = block.text + [END_LINE]
    with open(ini, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": directory}
    for key in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
        if key in os.environ:
            env[key] = os.environ[key]
    run = subprocess.run(
        [zv, "-p", "-i", "example.ini", "-y", "symbols.txt", "data.bin"],
        cwd=directory, env=env, capture_output=True, timeout=60,
        encoding="utf-8", errors="replace")
    end = f"example.ini({len(lines)}:"
    messages, reached_end = [], False
    for line in run.stderr.splitlines():
        if line == "zv: error in initialisation file":
            continue
        if line.startswith(end) and line.endswith(END_MESSAGE):
            reached_end = True
            continue
        messages.append(line)
    if run.returncode != 1 and not messages:
        messages.append(f"zv ended with status {run.returncode}")
    return messages, reached_end


def problem_of(block, messages, reached_end):
    if block.kind == "zv":
        if messages:
            return "draws messages"
        if not reached_end:
            return "does not read to its end"
        return None
    if not messages and reached_end:
        return "reads without a message"
    missing = [q for t in block.text for q in QUOTED.findall(t)
               if not any(q in m for m in messages)]
    if missing:
        return "lacks the message " + "; ".join(f'"{q}"' for q in missing)
    return None


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    zv, source = os.path.abspath(sys.argv[1]), sys.argv[2]
    doc = os.path.join(source, "docs", "language.md")
    blocks = blocks_of(doc)
    directory = tempfile.mkdtemp(prefix="zvdoc")
    failed = []
    try:
        with open(os.path.join(directory, "data.bin"), "wb") as f:
            f.write(bytes(range(256)))
        with open(os.path.join(directory, "symbols.txt"), "w") as f:
            f.write(SYMBOLS)
        for block in blocks:
            messages, reached_end = messages_of(zv, directory, block)
            problem = problem_of(block, messages, reached_end)
            if problem:
                failed.append((block, problem, messages))
    finally:
        shutil.rmtree(directory, ignore_errors=True)
    for block, problem, messages in failed:
        print(f"docs/language.md:{block.line}: ```{block.kind} block under "
              f'"{block.section}" {problem}')
        for m in messages:
            print("    " + m)
    count = {"zv": 0, "zv-error": 0}
    for block in blocks:
        count[block.kind] += 1
    print(f"{len(blocks)} examples ({count['zv']} zv, {count['zv-error']} zv-error), "
          f"{len(failed)} failed")
    if failed:
        print("failing examples at lines " + ", ".join(str(b.line) for b, _, _ in failed))
    return 1 if failed or not blocks else 0


if __name__ == "__main__":
    sys.exit(main())
