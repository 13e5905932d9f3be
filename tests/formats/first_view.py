#!/usr/bin/env python3
"""The first view of zv.ini: the format marks, the magic name and the dump
rows zv prints for files of many kinds, compared with what python reads of
the same files (their first bytes, their ELF identification, their size)."""
import bz2
import gzip
import math
import os
import subprocess
import sys
import tarfile
import zipfile

import zvfmt

SIGNATURES = [(b"\x7fELF", "ELF"), (b"\x89PNG", "PNG"), (b"PK\3\4", "ZIP"), (b"PK\5\6", "ZIP (empty)"),
              (b"GIF8", "GIF"), (b"%PDF", "PDF"), (b"\xfd7zX", "xz"), (b"\x28\xb5\x2f\xfd", "zstd"),
              (b"7z\xbc\xaf", "7z"), (b"RIFF", "RIFF"), (b"SQLi", "SQLite"),
              (b"\xcf\xfa\xed\xfe", "Mach-O 64"), (b"\xca\xfe\xba\xbe", "Java class"),
              (b"\x1f\x8b", "gzip"), (b"BZh", "bzip2"), (b"\xff\xd8\xff", "JPEG"), (b"MZ", "DOS/PE"),
              (b"#!", "script")]
ELF_LINES = {(2, 1): "ELF64 header", (1, 1): "ELF32 header", (2, 2): "ELF64 BE header",
             (1, 2): "ELF32 BE header"}


def expected_magic(head):
    for prefix, name in SIGNATURES:
        if len(head) >= 4 and head.startswith(prefix):
            return name
    if len(head) < 4:
        return "???"
    value = int.from_bytes(head[:4], "big")
    return "0x%x" % value if value else "0"


def compare(zv, check, path):
    tag = os.path.basename(path)
    data = open(path, "rb").read()
    env = {"ZVINCLUDE": zv.src}
    shown = zv.members("zv.ini", [path], env)
    check.equal(f"{tag} magic", shown["magic"], expected_magic(data))
    ident = (data[4], data[5]) if data[:4] == b"\x7fELF" else None
    for key, line in ELF_LINES.items():
        check.equal(f"{tag} {line}", shown[line][:2], "++" if key == ident else "--")
    check.equal(f"{tag} PNG chunks", shown["PNG chunks"][:2],
                "++" if data[:8] == b"\x89PNG\r\n\x1a\n" else "--")
    check.equal(f"{tag} ZIP entries", shown["ZIP entries"][:2], "++" if data[:4] == b"PK\3\4" else "--")
    check.equal(f"{tag} tar header", shown["tar header"][:2],
                "++" if data[257:262] == b"ustar" else "--")
    check.equal(f"{tag} MBR", shown["MBR"][:2], "++" if data[510:512] == b"\x55\xaa" else "--")
    rows = min(4096, math.ceil(len(data) / 16))
    check.equal(f"{tag} dump", shown["dump"], ("" if rows == 1 else "%d " % rows) + "zv_row")
    out = zv.run("zv.ini", ["-v", "+", "-f", "dump", path], env).splitlines()
    dumped = [line.partition(" : ")[2] for line in out if line.startswith("[0x")]
    check.equal(f"{tag} dump rows", len(dumped), rows)
    for i, row in enumerate(dumped[:rows]):
        part = data[16 * i:16 * i + 16]
        unread = "???" if len(part) < 16 else ""
        want = '{@%s%s,"%s%s}' % (part.hex(), unread, zvfmt.printable(part),
                                  unread if unread else '"')
        check.equal(f"{tag} dump row {i}", row, want)


def main():
    zv = zvfmt.Zv(sys.argv[1], sys.argv[2])
    check = zvfmt.Check("first view")
    tmp = zvfmt.scratch_dir()
    made = {"text.gz": gzip.compress(b"hello\n" * 10), "text.bz2": bz2.compress(b"hello\n"),
            "run.sh": b"#!/usr/bin/env sh\necho hi\n", "stub.exe": b"MZ\x90\0" + bytes(60),
            "odd": b"\x01\x02\x03\x04\x05", "one": b"Z", "big.bin": bytes(range(256)) * 300}
    for name, data in made.items():
        open(os.path.join(tmp, name), "wb").write(data)
    for flags in [[], ["be"], ["32"], ["32", "be"]]:
        name = os.path.join(tmp, "elf" + "".join(flags))
        subprocess.run([sys.executable, os.path.join(zv.src, "examples/data/make_elf.py"), name]
                       + flags, check=True)
        made[os.path.basename(name)] = None
    for script, name in [("make_png.py", "tiny.png"), ("make_mbr.py", "disk.img")]:
        subprocess.run([sys.executable, os.path.join(zv.src, "examples/data", script),
                        os.path.join(tmp, name)], check=True)
        made[name] = None
    with zipfile.ZipFile(os.path.join(tmp, "a.zip"), "w") as z:
        z.writestr("x", "y")
    with tarfile.open(os.path.join(tmp, "a.tar"), "w", format=tarfile.USTAR_FORMAT) as t:
        t.add(os.path.join(tmp, "run.sh"), "run.sh")
    for name in sorted(made) + ["a.zip", "a.tar"]:
        compare(zv, check, os.path.join(tmp, name))
    if os.path.exists("/bin/true"):
        compare(zv, check, os.path.realpath("/bin/true"))
    check.finish()


if __name__ == "__main__":
    main()
