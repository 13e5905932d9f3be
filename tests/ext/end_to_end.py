#!/usr/bin/env python3
"""The shipped memory extensions end to end through `zv -p`.

Usage: end_to_end.py ZV [--sanitized]
zv must find zvbig.so and zvproc.so beside itself through its run path, so
LD_LIBRARY_PATH is removed, except under the sanitizers, whose loader
ignores the run path. Edits are made by loading the extension into this
process with ctypes, which the sanitizers' runtime does not allow; their
build runs those through test_ext instead.
"""
import ctypes
import os
import subprocess
import sys
import tempfile

GIB = 1 << 30
DEF = 'def main { n32 hex "a"; n32 hex "b"; n32 hex "c"; }\n'


class Failures:
    def __init__(self):
        self.count = 0

    def check(self, name, got, want):
        if got == want:
            print(f"ok   {name}")
        else:
            self.count += 1
            print(f"FAIL {name}\n    expected {want!r}\n    got      {got!r}")


def zv_env(zv, sanitized):
    env = {k: v for k, v in os.environ.items() if k != "LD_LIBRARY_PATH"}
    if sanitized:
        env["LD_LIBRARY_PATH"] = os.path.dirname(zv)
    return env


def run_zv(zv, env, directory, *args):
    proc = subprocess.run([zv, *args], cwd=directory, env=env, capture_output=True, timeout=60)
    return proc.returncode, proc.stdout.decode(errors="replace"), proc.stderr.decode(errors="replace")


class Extension:
    """One extension library loaded here, its entry points typed."""

    def __init__(self, path):
        lib = ctypes.CDLL(path)
        self.create = lib.zvmem_create_64
        self.create.restype = ctypes.c_void_p
        self.create.argtypes = [ctypes.c_char_p, ctypes.c_uint64, ctypes.POINTER(ctypes.c_char_p)]
        self.write = lib.zvmem_write_64
        self.write.argtypes = [ctypes.c_void_p, ctypes.c_uint64, ctypes.c_int]
        self.delete = lib.zvmem_delete
        self.delete.argtypes = [ctypes.c_void_p]
        self.flush = getattr(lib, "zvmem_flush", None)
        if self.flush:
            self.flush.argtypes = [ctypes.c_void_p]

    def open(self, args, address=0):
        message = ctypes.c_char_p()
        handle = self.create(args.encode(), address, ctypes.byref(message))
        if message.value:
            raise RuntimeError(message.value.decode())
        return handle


def nonzero_runs(path):
    """(offset, bytes) from the first to the last non-zero byte of each data
    extent of a sparse file: the holes read as zeros."""
    runs = []
    with open(path, "rb") as f:
        fd = f.fileno()
        end = os.fstat(fd).st_size
        offset = 0
        while offset < end:
            try:
                start = os.lseek(fd, offset, os.SEEK_DATA)
            except OSError:
                break
            stop = os.lseek(fd, start, os.SEEK_HOLE)
            os.lseek(fd, start, os.SEEK_SET)
            data = f.read(stop - start).rstrip(b"\0")
            if data:
                lead = len(data) - len(data.lstrip(b"\0"))
                runs.append((start + lead, data[lead:]))
            offset = stop
    return runs


def big_image(zv, env, directory, sanitized, failures):
    image = os.path.join(directory, "disk.img")
    size = 12 * GIB
    near_end = size - 10
    with open(image, "wb") as f:
        f.truncate(size)
        f.seek(near_end)
        f.write(bytes([0xde, 0xad, 0xbe, 0xef, 1, 2, 3, 4, 5, 6]))
    args = ["-p", "-A", "64", "-i", "t.ini", "-a", hex(near_end)]
    failures.check("12 GiB image: the bytes near its end, and ??? past it",
                   run_zv(zv, env, directory, *args, "big!disk.img"),
                   (0, "a : 0xefbeadde\nb : 0x04030201\nc : ???\n", ""))
    failures.check("12 GiB image at an address",
                   run_zv(zv, env, directory, "-p", "-A", "64", "-i", "t.ini", "-a",
                          hex(0x1000 + near_end), "big!disk.img@0x1000"),
                   (0, "a : 0xefbeadde\nb : 0x04030201\nc : ???\n", ""))
    if sanitized:
        return
    big = Extension(os.path.join(os.path.dirname(zv), "zvbig.so"))
    handle = big.open(image)
    edited = big.write(handle, near_end + 1, 0x55) and big.write(handle, near_end - 1, 0x77)
    saved = edited and big.flush(handle)
    big.delete(handle)
    failures.check("12 GiB image: an edit is saved", (edited, saved), (1, 1))
    xxd = subprocess.run(["xxd", "-s", str(near_end - 2), "-l", "12", image],
                         capture_output=True, text=True).stdout
    failures.check("12 GiB image: xxd shows the edit",
                   xxd.split(":", 1)[1].split("  ")[0].strip(),
                   "0077 de55 beef 0102 0304 0506")
    failures.check("12 GiB image: every other byte untouched", nonzero_runs(image),
                   [(near_end - 1, bytes([0x77, 0xde, 0x55, 0xbe, 0xef, 1, 2, 3, 4, 5, 6]))])
    failures.check("12 GiB image: the file keeps its length", os.path.getsize(image), size)


# A child that maps a page of known bytes with a hole after it, allows any
# process of the user to read it, prints its address, and prints the page's
# first bytes in hex each time it reads a line.
CHILD = r"""
import ctypes, mmap, sys
libc = ctypes.CDLL(None, use_errno=True)
page = mmap.PAGESIZE
m = mmap.mmap(-1, 2 * page)
m[:page] = bytes((i * 3) & 0xff for i in range(page))
address = ctypes.addressof(ctypes.c_char.from_buffer(m))
libc.munmap(ctypes.c_void_p(address + page), ctypes.c_size_t(page))
libc.prctl(0x59616d61, ctypes.c_ulong(-1), 0, 0, 0)  # PR_SET_PTRACER, any
print(hex(address), page, flush=True)
for line in sys.stdin:
    print(m[page - 8:page].hex(), flush=True)
"""


def live_process(zv, env, directory, sanitized, failures):
    child = subprocess.Popen([sys.executable, "-c", CHILD], stdin=subprocess.PIPE,
                             stdout=subprocess.PIPE, text=True)
    try:
        address, page = (int(w, 0) for w in child.stdout.readline().split())
        last = page - 8
        want = [(last + i) * 3 & 0xff for i in range(8)]
        word = lambda b: "0x" + "".join(f"{x:02x}" for x in reversed(b))
        pid = str(child.pid)
        failures.check("live process: its bytes at their address, ??? in the hole after them",
                       run_zv(zv, env, directory, "-p", "-A", "64", "-i", "t.ini",
                              "-a", hex(address + last), "proc!" + pid),
                       (0, f"a : {word(want[:4])}\nb : {word(want[4:])}\nc : ???\n", ""))
        if sanitized:
            return
        proc = Extension(os.path.join(os.path.dirname(zv), "zvproc.so"))
        handle = proc.open(pid)
        wrote = proc.write(handle, address + page - 1, 0x5a)
        refused = proc.write(handle, address + page, 0x5a)
        proc.delete(handle)
        failures.check("live process: a write lands, the hole refuses one", (wrote, refused), (1, 0))
        child.stdin.write("show\n")
        child.stdin.flush()
        want[7] = 0x5a
        failures.check("live process: the child sees the write", child.stdout.readline().strip(),
                       bytes(want).hex())
    finally:
        child.kill()
        child.wait()


def messages(zv, env, directory, failures):
    gone = subprocess.Popen(["true"])
    gone.wait()
    cases = [
        ("big!", "zv: missing file name: big!\n"),
        ("big!nothere.img@0x10", "zv: can't open file: big!nothere.img@0x10\n"),
        ("proc!", "zv: missing process id: proc!\n"),
        ("proc!12ab", "zv: process id is not a number: proc!12ab\n"),
        (f"proc!{gone.pid}", f"zv: no such process: proc!{gone.pid}\n"),
    ]
    for argument, stderr in cases:
        failures.check("message for " + argument, run_zv(zv, env, directory, "-p", argument),
                       (1, "", stderr))


def main():
    zv = os.path.abspath(sys.argv[1])
    sanitized = "--sanitized" in sys.argv[2:]
    env = zv_env(zv, sanitized)
    failures = Failures()
    with tempfile.TemporaryDirectory(prefix="zvext") as directory:
        with open(os.path.join(directory, "t.ini"), "w") as f:
            f.write(DEF)
        big_image(zv, env, directory, sanitized, failures)
        live_process(zv, env, directory, sanitized, failures)
        messages(zv, env, directory, failures)
    return 1 if failures.count else 0


if __name__ == "__main__":
    sys.exit(main())
