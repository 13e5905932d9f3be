#!/usr/bin/env python3
"""Laying out and printing every local header of a 10,000-entry ZIP archive
(its name, extra field and data found from the lengths in each header) with
`zv -p`, against python's zipfile listing the same entries, whole processes
in the same run. zv prints the entries as three sessions of at most 4,096
elements (a data panel's limit), each starting at the entry where the one
before it stopped; every entry is laid out and printed once.

Usage: bench_zip.py ZV SRC [RUNS]
"""
import os
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time
import zipfile

ENTRIES = 10000
PER_SESSION = 4096
# The local header as the shipped definitions lay it out, with the lengths
# taken from each header.
INIFILE = """def zip_local {
    n32 hex "signature"; n16 dec "version"; n16 hex "flags"; n16 dec "method";
    n16 hex "time"; n16 hex "date"; n32 hex "crc"; n32 dec "compressed size";
    n32 dec "size"; n16 dec "name length"; n16 dec "extra length";
    buf "valof \\"name length\\"" asc "name";
    buf "valof \\"extra length\\"" "extra";
    buf "valof \\"compressed size\\"" "data";
}
def main { zip_local while "[n32 ., 0] == 0x04034b50" "entries"; }
"""
LISTER = """import sys, zipfile
for i in zipfile.ZipFile(sys.argv[1]).infolist():
    print(i.filename, i.compress_type, i.flag_bits, i.CRC, i.compress_size, i.file_size,
          i.header_offset, i.date_time, len(i.extra))
"""


def make_inputs(directory):
    path = os.path.join(directory, "big.zip")
    with zipfile.ZipFile(path, "w") as z:
        for i in range(ENTRIES):
            z.writestr("dir%02d/file%05d.txt" % (i % 37, i), b"x" * (i % 61))
    with open(os.path.join(directory, "zip.ini"), "w") as f:
        f.write(INIFILE)
    with open(os.path.join(directory, "list.py"), "w") as f:
        f.write(LISTER)
    offsets = [i.header_offset for i in zipfile.ZipFile(path).infolist()]
    return path, [offsets[k] for k in range(0, ENTRIES, PER_SESSION)]


def timed(argv, cwd, runs):
    subprocess.run(argv, cwd=cwd, stdout=subprocess.DEVNULL, check=True)
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        subprocess.run(argv, cwd=cwd, stdout=subprocess.DEVNULL, check=True)
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times), min(times)


def main():
    zv = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 7
    directory = tempfile.mkdtemp(prefix="zv-bench-zip-", dir=os.environ.get("TMPDIR", "/tmp"))
    try:
        path, starts = make_inputs(directory)
        zv_argv = [zv, "-i", "zip.ini", "-v", "+"]
        for n, start in enumerate(starts, 1):
            zv_argv += ["-s", str(n), "-a", hex(start), "-f", "entries"]
        zv_argv += ["-s", "1-%d" % len(starts), "-p", path]
        out = subprocess.run(zv_argv, cwd=directory, capture_output=True, text=True, check=True)
        shown = sum(1 for line in out.stdout.splitlines() if line.startswith("[0x"))
        if shown != ENTRIES:
            sys.exit(f"zv printed {shown} entries, expected {ENTRIES}")
        py_argv = [sys.executable, "list.py", path]
        zv_t = timed(zv_argv, directory, runs)
        py_t = timed(py_argv, directory, runs)
        print(f"{ENTRIES} entries, median (best) of {runs} runs:")
        print(f"  zv -p      {zv_t[0]:8.1f} ms ({zv_t[1]:.1f})")
        print(f"  zipfile    {py_t[0]:8.1f} ms ({py_t[1]:.1f})")
        print(f"  zipfile / zv: {py_t[0] / zv_t[0]:.2f}x")
    finally:
        shutil.rmtree(directory, True)


if __name__ == "__main__":
    main()
