"""Shared helpers of the differential tests: running zv -p and reading what
it prints, so that each test can compare the fields with another reader."""
import atexit
import os
import shutil
import subprocess
import sys
import tempfile


class Check:
    """Collects mismatches, so that one run reports all of them."""

    def __init__(self, name):
        self.name = name
        self.failures = []
        self.compared = 0

    def equal(self, what, shown, expected):
        self.compared += 1
        if shown != expected:
            self.failures.append(f"{what}: zv shows {shown!r}, expected {expected!r}")

    def true(self, what, condition):
        self.compared += 1
        if not condition:
            self.failures.append(what)

    def finish(self):
        for failure in self.failures:
            print("MISMATCH", failure)
        print(f"{self.name}: {self.compared} comparisons, {len(self.failures)} mismatches")
        sys.exit(1 if self.failures or self.compared == 0 else 0)


def need_tool(name):
    """The path of a tool, or None after saying that its checks are skipped."""
    path = shutil.which(name)
    if path is None:
        print(f"skipped: {name} is not installed")
    return path


def scratch_dir():
    """A directory under TMPDIR, removed when the test ends."""
    path = tempfile.mkdtemp(prefix="zv-formats-", dir=os.environ.get("TMPDIR", "/tmp"))
    atexit.register(shutil.rmtree, path, True)
    return path


class Zv:
    """Runs zv -p with the shipped definitions of a source tree."""

    def __init__(self, exe, src):
        self.exe = os.path.abspath(exe)
        self.src = os.path.abspath(src)

    def run(self, ini, args, env=None):
        full_env = dict(os.environ, TZ="UTC0")
        if env:
            full_env.update(env)
        cmd = [self.exe, "-p", "-i", os.path.join(self.src, ini)] + args
        result = subprocess.run(cmd, capture_output=True, text=True, env=full_env, timeout=60)
        if result.returncode != 0:
            raise RuntimeError(f"{' '.join(cmd)} failed: {result.stderr.strip()}")
        return result.stdout

    def members(self, ini, args, env=None):
        """The lines "name : value" of a print-out, as a dict (with the ++ and
        -- marks kept in the value)."""
        out = {}
        for line in self.run(ini, args, env).splitlines():
            name, sep, value = line.partition(" : ")
            if sep:
                out[name.rstrip()] = value
        return out

    def elements(self, ini, args, env=None):
        """The elements of a list print-out: each a list of the top-level
        values of its instance text; and the line that ends the list."""
        elements, end = [], None
        for line in self.run(ini, args, env).splitlines():
            if line.startswith("[0x"):
                text = line.partition(" : ")[2]
                elements.append(split_instance(text))
            else:
                end = line
        return elements, end


def split_instance(text):
    """The values of an instance text "{a,b,{c,d},"e" z}" at its top level."""
    assert text.startswith("{") and text.endswith("}"), text
    body = text[1:-1]
    parts, depth, i, start = [], 0, 0, 0
    while i < len(body):
        c = body[i]
        if c == '"':
            # A text ends at a quote that is followed by the end of a value.
            j = i + 1
            while j < len(body):
                if body[j] == '"' and (j + 1 == len(body) or body[j + 1] in ",} "):
                    break
                j += 1
            i = j
        elif c == "'" and depth >= 0:
            j = body.find("'", i + 1)
            i = j if j > 0 else i
        elif c == "{":
            depth += 1
        elif c == "}":
            depth -= 1
        elif c == "," and depth == 0:
            parts.append(body[start:i])
            start = i + 1
        i += 1
    parts.append(body[start:])
    return parts


def quoted(text):
    """The bytes of a zv text value as the other reader would show them: the
    text between the quotes, with or without the z of a terminating NUL."""
    if text.endswith('" z'):
        return text[1:-3], True
    if text.startswith('"'):
        text = text[1:]
    # A text that runs past the end of the data ends in ??? without a quote.
    return (text[:-1] if text.endswith('"') else text), False


def printable(data):
    return "".join(chr(b) if 32 <= b < 127 else "." for b in data)


def hex_value(value, bits):
    return "0x%0*x" % ((bits + 3) // 4, value)


def mapped(value, names, bars=True):
    """A value written through a map of single values: its name, else hex."""
    if value in names:
        return names[value]
    return "0" if value == 0 else "0x%x" % value


def flags(value, bits):
    """A value written through a map of flag bits: name|name|0xrest."""
    names, rest = [], value
    for bit, name in bits:
        if value & bit:
            names.append(name)
            rest &= ~bit
    if rest or not names:
        names.append("0" if rest == 0 else "0x%x" % rest)
    return "|".join(names)


def mutated_copies(path, fields, cuts=4, seed=1):
    """Copies of a test file with each field of (offset, width, byteorder)
    set to 0, all ones and 2^63 (cut to its width), and truncations at a
    few random points; yields (what, path of the copy)."""
    import random
    data = open(path, "rb").read()
    out_dir = scratch_dir()
    rng = random.Random(seed)
    n = 0
    for offset, width, order in fields:
        if offset + width > len(data):
            continue
        for value in (0, (1 << (8 * width)) - 1, (1 << 63) & ((1 << (8 * width)) - 1) or 0x80):
            copy = bytearray(data)
            copy[offset:offset + width] = value.to_bytes(width, order)
            n += 1
            name = os.path.join(out_dir, f"m{n}")
            with open(name, "wb") as f:
                f.write(copy)
            yield f"{os.path.basename(path)} +{offset:#x}/{width} = {value:#x}", name
    for _ in range(cuts):
        cut = rng.randrange(0, max(1, len(data)))
        n += 1
        name = os.path.join(out_dir, f"m{n}")
        with open(name, "wb") as f:
            f.write(data[:cut])
        yield f"{os.path.basename(path)} cut at {cut:#x}", name


def check_mutations(zv, check, ini, views, path, fields, timeout=20):
    """Every view (a list of zv arguments before the file) of every mutated
    copy prints and exits 0 within the timeout, whatever the data says."""
    for what, copy in mutated_copies(path, fields):
        for view in views:
            cmd = [zv.exe, "-p", "-i", os.path.join(zv.src, ini)] + view + [copy]
            try:
                result = subprocess.run(cmd, capture_output=True, text=True, timeout=timeout,
                                        env=dict(os.environ, TZ="UTC0"))
                ok = result.returncode == 0 and "runtime error" not in result.stderr and \
                    "AddressSanitizer" not in result.stderr
                check.true(f"{what} {' '.join(view)}: exit {result.returncode} "
                           f"{result.stderr.strip()[:200]}", ok)
            except subprocess.TimeoutExpired:
                check.true(f"{what} {' '.join(view)}: no end within {timeout} s", False)


def check_cuts(zv, check, ini, args, path, starts, what="record", key=None):
    """A copy cut within the header of each record (at its start + 3) still
    lists the records before it as the whole file does; `key` picks what of
    a list line must agree (all of it by default)."""
    key = key or (lambda row: row)
    data = open(path, "rb").read()
    whole = [line for line in zv.run(ini, args + [path]).splitlines() if line.startswith("[0x")]
    cut = os.path.join(scratch_dir(), "cut")
    for i, start in enumerate(starts):
        with open(cut, "wb") as f:
            f.write(data[:start + 3])
        rows = [line for line in zv.run(ini, args + [cut]).splitlines() if line.startswith("[0x")]
        check.equal(f"{os.path.basename(path)} cut in {what} {i}",
                    [key(r) for r in rows[:i]], [key(r) for r in whole[:i]])
