#!/usr/bin/env python3
"""The first screen of a 12 GiB sparse image through zvbig.so: `zv -p` of
48 rows of 16 bytes near the end of the image, against `xxd -s` of the same
768 bytes, interleaved in the same run, with the peak resident memory of
each side. The image's blocks are read on demand, so zv's memory must stay
far below the image's size, within the extension's cache bound (16 MiB).

Usage: bench_big.py ZV [RUNS]
The memory figures need GNU time (/usr/bin/time).
The image is made under TMPDIR (else /tmp) and removed at the end.
"""
import os
import statistics
import subprocess
import sys
import tempfile
import time

GIB = 1 << 30
SIZE = 12 * GIB
ROWS = 48
INIFILE = ('def row { union { buf 16 hex "hex"; buf 16 asc "text"; } }\n'
           f'def screen {{ {ROWS} row "rows"; }}\n')


def seconds(command, directory, env):
    start = time.perf_counter()
    subprocess.run(command, cwd=directory, env=env, stdout=subprocess.DEVNULL, check=True)
    return time.perf_counter() - start


def peak_kib(command, directory, env):
    """The peak resident KiB of one run, through GNU time: the rusage of a
    child forked from this interpreter would count the interpreter's pages."""
    proc = subprocess.run(["/usr/bin/time", "-f", "%M", *command], cwd=directory, env=env,
                          stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                          check=True)
    return int(proc.stderr.split()[-1])


def main():
    zv = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 20
    env = {k: v for k, v in os.environ.items() if k != "LD_LIBRARY_PATH"}
    with tempfile.TemporaryDirectory(prefix="zvbenchbig") as directory:
        image = os.path.join(directory, "disk.img")
        offset = SIZE - 64 * 1024
        with open(image, "wb") as f:
            f.truncate(SIZE)
            f.seek(offset)
            f.write(os.urandom(64 * 1024))
        with open(os.path.join(directory, "screen.ini"), "w") as f:
            f.write(INIFILE)
        zv_cmd = [zv, "-p", "-A", "64", "-i", "screen.ini", "-d", "screen", "-v", "+", "-f",
                  "rows", "-a", hex(offset), "big!disk.img"]
        xxd_cmd = ["xxd", "-s", str(offset), "-l", str(ROWS * 16), image]
        lines = subprocess.run(zv_cmd, cwd=directory, env=env, capture_output=True,
                               text=True, check=True).stdout.count("\n")
        if lines != ROWS:
            raise RuntimeError(f"zv printed {lines} lines, not {ROWS}")
        sides = {"zv -p big!": zv_cmd, "xxd -s": xxd_cmd}
        times = {name: [] for name in sides}
        for _ in range(runs):
            for name, command in sides.items():
                times[name].append(seconds(command, directory, env))
        peaks = {name: peak_kib(command, directory, env) for name, command in sides.items()}
    medians = {name: statistics.median(t) for name, t in times.items()}
    for name in sides:
        print(f"{name:12} median {medians[name] * 1000:7.2f} ms"
              f"   peak resident {peaks[name] / 1024:6.1f} MiB")
    ratio = medians["zv -p big!"] / medians["xxd -s"]
    print(f"zv / xxd: {ratio:.2f}x over {runs} runs each, image of {SIZE / GIB:.0f} GiB")


if __name__ == "__main__":
    main()
