#!/usr/bin/env python3
"""The print-out's speed: `zv -p` printing a 4,096-element array of a
16-byte record (four numeric fields and an expr field, expanded with -v +),
against xxd of the same bytes and a python3 struct script printing the same
lines, all in the same run.

Usage: bench_print.py ZV [RUNS]
"""
import os
import random
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
RECORDS = 4096
INIFILE = """def rec { n32 hex "id"; n32 dec "size"; n32 hex "offset"; n32 dec "count";
          expr "offset + size" hex "end"; }
def main { 4096 rec "recs"; }
"""


def make_inputs(directory):
    rng = random.Random(6)
    with open(os.path.join(directory, "data.bin"), "wb") as f:
        for i in range(RECORDS):
            f.write(struct.pack("<IIII", i, rng.randrange(1 << 20), rng.randrange(1 << 32),
                                rng.randrange(100)))
    with open(os.path.join(directory, "zv.ini"), "w") as f:
        f.write(INIFILE)


def run(argv, cwd, sink=subprocess.PIPE):
    return subprocess.run(argv, cwd=cwd, stdout=sink, check=True).stdout


def timed(argv, cwd, runs, sink):
    """Median and best wall time in milliseconds of `runs` runs (after one
    warm-up). Through a pipe every line zv flushes wakes the reader; into
    /dev/null a flush is one cheap write."""
    run(argv, cwd, sink)
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        run(argv, cwd, sink)
        times.append((time.perf_counter() - start) * 1000)
    return statistics.median(times), min(times)


def main():
    if len(sys.argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    zv = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 50
    python = "/usr/bin/python3" if os.path.exists("/usr/bin/python3") else sys.executable
    directory = tempfile.mkdtemp(prefix="zvbench")
    try:
        make_inputs(directory)
        commands = {
            "zv -p": [zv, "-p", "-v", "+", "-f", "recs", "-i", "zv.ini", "data.bin"],
            "xxd": ["xxd", "data.bin"],
            "python3 struct": [python, os.path.join(HERE, "print_records.py"), "data.bin"],
        }
        zv_out = run(commands["zv -p"], directory)
        py_out = run(commands["python3 struct"], directory)
        if zv_out != py_out:
            print("zv and the python script print different lines", file=sys.stderr)
            return 1
        with open(os.devnull, "wb") as devnull:
            sinks = {"into /dev/null": devnull, "through a pipe": subprocess.PIPE}
            # Interleaved, so that a busy machine slows every command alike.
            times = {(s, n): [] for s in sinks for n in commands}
            for _ in range(runs):
                for sink_name, sink in sinks.items():
                    for name, argv in commands.items():
                        times[(sink_name, name)].append(timed(argv, directory, 1, sink)[0])
    finally:
        shutil.rmtree(directory, ignore_errors=True)
    print(f"{RECORDS} records, {len(zv_out.splitlines())} lines, median (best) of {runs} runs")
    for sink_name in sinks:
        print(sink_name)
        median = {}
        for name in commands:
            t = times[(sink_name, name)]
            median[name] = statistics.median(t)
            print(f"  {name:16} {median[name]:7.2f} ms ({min(t):.2f})")
        zv_ms = median["zv -p"]
        print(f"  zv / xxd            {zv_ms / median['xxd']:5.2f}  (aim: at most 3)")
        print(f"  python3 / zv        {median['python3 struct'] / zv_ms:5.2f}  (aim: at least 5)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
