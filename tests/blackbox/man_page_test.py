#!/usr/bin/env python3
"""Checks the man page against the usage text that zv prints.

Every option and memory argument of the usage text must have an entry of
its own in the man page's OPTIONS section, and the page must render without
warnings when groff is installed.
Usage: man_page_test.py ZV MANPAGE
"""
import re
import shutil
import subprocess
import sys


def usage_options(zv):
    run = subprocess.run([zv], capture_output=True, text=True, timeout=30)
    if run.returncode != 1 or not run.stderr.startswith("usage: zv"):
        sys.exit(f"zv without arguments gave status {run.returncode}:\n{run.stderr}")
    # -x, and --, standing alone: not the dash inside s1-s2 or non-interactive.
    options = set(re.findall(r"(?<![\w-])(--|-[A-Za-z])(?![\w-])", run.stderr))
    operands = {"binfile@addr", "mx!args@addr"}
    missing = [o for o in operands if o not in run.stderr]
    if missing:
        sys.exit(f"the usage text no longer shows {missing}")
    return options | operands


def rendered(roff):
    """The text of one roff line: a font macro's arguments, joined as groff
    joins them (the alternating ones without spaces), fonts and escapes
    removed."""
    macro, _, rest = roff.partition(" ")
    args = [a[1:-1] if a.startswith('"') else a for a in re.findall(r'"[^"]*"|\S+', rest)]
    text = ("" if macro in (".BI", ".IB", ".BR", ".RB", ".IR", ".RI") else " ").join(args)
    text = re.sub(r"\\f[BIRP]|\\c", "", text)
    return text.replace("\\-", "-").replace("\\e", "\\").strip()


def option_tags(man_page):
    with open(man_page, encoding="utf-8") as f:
        lines = f.read().splitlines()
    tags, section, i = [], None, 0
    while i < len(lines):
        line = lines[i]
        if line.startswith(".SH"):
            section = line[3:].strip().strip('"')
        elif section == "OPTIONS" and line.startswith(".TP") and i + 1 < len(lines):
            tag = rendered(lines[i + 1])
            # A tag ended by \c goes on on the next line.
            if lines[i + 1].endswith("\\c") and i + 2 < len(lines):
                tag += rendered(lines[i + 2])
            tags.append(tag)
        i += 1
    return tags


def main():
    zv, man_page = sys.argv[1], sys.argv[2]
    tags = option_tags(man_page)
    # The first word of each entry, optional parts unbracketed: -i, or
    # binfile@addr for binfile[@addr].
    entries = {re.sub(r"[\[\]]", "", t.split()[0]) for t in tags if t}
    failures = [f"{o} has no entry in OPTIONS" for o in sorted(usage_options(zv))
                if o not in entries]
    groff = shutil.which("groff")
    if groff:
        run = subprocess.run([groff, "-man", "-Tutf8", "-ww", "-z", man_page],
                             capture_output=True, text=True, timeout=60)
        if run.returncode != 0 or run.stderr:
            failures.append(f"groff reports:\n{run.stderr}")
    else:
        print("groff not found: the rendering is not checked")
    for failure in failures:
        print(failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
