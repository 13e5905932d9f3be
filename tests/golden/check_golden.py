#!/usr/bin/env python3
"""Runs every case of cases.py with zv -p and compares its standard output,
standard error and exit status, byte for byte, with expected/NAME.txt.

Usage: check_golden.py ZV SRC [--update] [NAME-SUBSTRING]

--update rewrites the expected files (and data.sha256) from this zv, for a
deliberate change of the print-outs; review the diff before committing it."""
import difflib
import hashlib
import os
import shlex
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.dont_write_bytecode = True  # the source tree may be read-only

import cases  # noqa: E402
import make_data  # noqa: E402

EXPECTED = os.path.join(HERE, "expected")
HASHES = os.path.join(HERE, "data.sha256")
DIFF_LINES = 40
DIFFS_SHOWN = 5


def render(ini, args, proc):
    """One case's run as the text of its expected file."""
    out = [f"$ zv -i {ini} {shlex.join(args)}\n".encode(), f"exit status {proc.returncode}\n".encode()]
    for title, data in [("stdout", proc.stdout), ("stderr", proc.stderr)]:
        out.append(f"--- {title}\n".encode())
        out.append(data)
        if data and not data.endswith(b"\n"):
            out.append(b"\n[no line end]\n")
    return b"".join(out)


def run(zv, directory, ini, args):
    env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": directory, "ZVINCLUDE": directory,
           "TZ": "UTC0", "LC_ALL": "C"}
    for key in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
        if key in os.environ:
            env[key] = os.environ[key]
    return subprocess.run([zv, "-i", ini] + args, cwd=directory, env=env, capture_output=True,
                          timeout=60)


def data_hashes(directory, names):
    lines = []
    for name in names:
        with open(os.path.join(directory, name), "rb") as f:
            lines.append(f"{hashlib.sha256(f.read()).hexdigest()}  {name}\n")
    return "".join(lines)


def check_data(directory, names, update):
    """The data files are those the expected print-outs were made from; a
    Python whose zipfile or tarfile writes other bytes shows here, not as
    differences of zv."""
    now = data_hashes(directory, names)
    if update:
        with open(HASHES, "w") as f:
            f.write(now)
        return True
    with open(HASHES) as f:
        then = f.read()
    if now == then:
        return True
    print("FAIL data files differ from those of the expected print-outs:")
    sys.stdout.writelines(difflib.unified_diff(then.splitlines(True), now.splitlines(True),
                                               "data.sha256", "made now"))
    return False


def show_diff(name, expected, actual):
    diff = list(difflib.unified_diff(expected.decode("latin-1").splitlines(True),
                                     actual.decode("latin-1").splitlines(True), f"expected/{name}.txt",
                                     "zv now"))
    sys.stdout.writelines(diff[:DIFF_LINES])
    if len(diff) > DIFF_LINES:
        print(f"... {len(diff) - DIFF_LINES} more diff lines")


def main():
    argv = sys.argv[1:]
    update = "--update" in argv
    argv = [a for a in argv if a != "--update"]
    if len(argv) not in (2, 3):
        sys.exit(__doc__)
    zv, src = os.path.abspath(argv[0]), os.path.abspath(argv[1])
    only = argv[2] if len(argv) == 3 else None
    names = [name for name, _, _ in cases.CASES]
    if len(set(names)) != len(names):
        sys.exit("duplicate case names in cases.py")

    directory = tempfile.mkdtemp(prefix="zv-golden-", dir=os.environ.get("TMPDIR", "/tmp"))
    try:
        files = make_data.make(src, directory)
        # The definitions as they were when the print-outs were frozen: the
        # shipped ones may change, what they printed must not.
        frozen = os.path.join(src, "tests", "golden", "defs")
        os.symlink(os.path.join(frozen, "zv.ini"), os.path.join(directory, "zv.ini"))
        os.symlink(os.path.join(frozen, "examples"), os.path.join(directory, "examples"))
        ok = check_data(directory, files, update)
        os.makedirs(EXPECTED, exist_ok=True)
        failed = []
        for name, ini, args in cases.CASES:
            if only and only not in name:
                continue
            actual = render(ini, args, run(zv, directory, ini, args))
            path = os.path.join(EXPECTED, name + ".txt")
            expected = None
            if os.path.exists(path):
                with open(path, "rb") as f:
                    expected = f.read()
            if expected == actual:
                continue
            if update:
                with open(path, "wb") as f:
                    f.write(actual)
                print(f"updated {name}")
                continue
            failed.append(name)
            if expected is None:
                print(f"FAIL {name}: no expected/{name}.txt")
            elif len(failed) <= DIFFS_SHOWN:
                print(f"FAIL {name}")
                show_diff(name, expected, actual)
            else:
                print(f"FAIL {name} (diff not shown)")
        known = {name + ".txt" for name in names}
        for stale in sorted(set(os.listdir(EXPECTED)) - known):
            if update:
                os.remove(os.path.join(EXPECTED, stale))
                print(f"removed {stale}")
            elif not only:
                failed.append(stale)
                print(f"FAIL expected/{stale} belongs to no case")
    finally:
        shutil.rmtree(directory, ignore_errors=True)
    run_count = len([n for n in names if not only or only in n])
    print(f"golden print-outs: {run_count} cases, {len(failed)} failed")
    sys.exit(0 if ok and not failed else 1)


if __name__ == "__main__":
    main()
