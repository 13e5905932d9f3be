#!/usr/bin/env python3
"""Writes the data files of the golden print-outs into a directory, the same
bytes on every machine: the example generators as they were (generators/), archives
written by zipfile and tarfile with every stamp fixed, and cut, patched or
hand-made variants of them.

Usage: make_data.py SRC DIR"""
import io
import os
import struct
import subprocess
import sys
import tarfile
import zipfile

STAMP = (2021, 6, 15, 13, 45, 30)
MTIME = 1623764730  # the same moment, in seconds since 1970 (UTC)


def example(src, directory, script, name, *flags):
    subprocess.run([sys.executable, os.path.join(src, "tests", "golden", "generators", script),
                    os.path.join(directory, name), *flags], check=True)
    with open(os.path.join(directory, name), "rb") as f:
        return f.read()


def member(name, method=zipfile.ZIP_STORED):
    info = zipfile.ZipInfo(name, STAMP)
    info.compress_type = method
    info.create_system = 3
    info.external_attr = 0o100644 << 16
    return info


class Unseekable(io.RawIOBase):
    """A stream that cannot seek, so that zipfile writes data descriptors."""

    def __init__(self):
        super().__init__()
        self.data = bytearray()

    def writable(self):
        return True

    def write(self, b):
        self.data += b
        return len(b)

    def tell(self):
        return len(self.data)

    def seek(self, *args):
        raise OSError("not seekable")


def zip_archive(entries, comment=b"", stream=None, force_zip64=()):
    out = stream if stream is not None else io.BytesIO()
    with zipfile.ZipFile(out, "w") as z:
        z.comment = comment
        for name, data in entries:
            with z.open(member(name), "w", force_zip64=name in force_zip64) as f:
                f.write(data)
    return bytes(out.data) if stream is not None else out.getvalue()


def with_zip64_end(archive):
    """The archive with a zip64 end record and its locator before the end
    record, whose central directory offset then stands for the zip64 one."""
    end = archive.rindex(b"PK\5\6")
    entries, cd_size, cd_offset = struct.unpack_from("<HII", archive, end + 10)
    record = struct.pack("<IQHHIIQQQQ", 0x06064B50, 44, 45, 45, 0, 0, entries, entries, cd_size,
                         cd_offset)
    locator = struct.pack("<IIQI", 0x07064B50, 0, end, 1)
    tail = bytearray(archive[end:])
    struct.pack_into("<I", tail, 16, 0xFFFFFFFF)
    return archive[:end] + record + locator + bytes(tail)


def tar_info(name, kind=tarfile.REGTYPE, size=0, **extra):
    info = tarfile.TarInfo(name)
    info.type = kind
    info.size = size
    info.mtime = MTIME
    info.mode = 0o755 if kind == tarfile.DIRTYPE else 0o644
    info.uid, info.gid = 1000, 1000
    info.uname, info.gname = "user", "users"
    for key, value in extra.items():
        setattr(info, key, value)
    return info


def tar_archive(form, members):
    out = io.BytesIO()
    with tarfile.open(fileobj=out, mode="w", format=form) as t:
        for info, data in members:
            t.addfile(info, io.BytesIO(data) if data else None)
    return out.getvalue()


def make(src, directory):
    files = {}
    for flags in [(), ("be",), ("32",), ("32", "be")]:
        name = "elf64" if "32" not in flags else "elf32"
        name += "be" if "be" in flags else ""
        files[name] = example(src, directory, "make_elf.py", name, *flags)
    files["elf64.cut100"] = files["elf64"][:100]
    files["elf32be.cut60"] = files["elf32be"][:60]
    empty_tables = bytearray(files["elf64"])
    struct.pack_into("<H", empty_tables, 0x38, 0)  # e_phnum
    struct.pack_into("<H", empty_tables, 0x3C, 0)  # e_shnum
    files["elf64.notables"] = bytes(empty_tables)

    files["tiny.png"] = example(src, directory, "make_png.py", "tiny.png")
    files["tiny.png.cut60"] = files["tiny.png"][:60]
    files["disk.img"] = example(src, directory, "make_mbr.py", "disk.img")
    files["disk.img.cut470"] = files["disk.img"][:470]

    two = [("hello.txt", b"hello, zip\n"), ("dir/second name.txt", b"x" * 40)]
    files["stored.zip"] = zip_archive(two, comment=b"an archive comment")
    files["descriptors.zip"] = zip_archive(two, stream=Unseekable())
    files["zip64.zip"] = with_zip64_end(zip_archive(two, force_zip64={"hello.txt"}))
    files["empty.zip"] = zip_archive([])
    files["stored.zip.cut100"] = files["stored.zip"][:100]

    hello = b"hello, tar\n"
    files["ustar.tar"] = tar_archive(tarfile.USTAR_FORMAT, [
        (tar_info("hello.txt", size=len(hello)), hello),
        (tar_info("dir", tarfile.DIRTYPE), None),
        (tar_info("dir/link", tarfile.SYMTYPE, linkname="../hello.txt"), None),
        (tar_info("long/" * 24 + "name.txt", size=3), b"abc"),
    ])
    files["gnu.tar"] = tar_archive(tarfile.GNU_FORMAT, [
        (tar_info("n" * 120, size=len(hello)), hello),
        (tar_info("big-ids", uid=0o10000000, gid=0o77777777), None),
    ])
    files["pax.tar"] = tar_archive(tarfile.PAX_FORMAT, [
        (tar_info("caf\u00e9.txt", size=len(hello)), hello),
    ])
    files["ustar.tar.cut600"] = files["ustar.tar"][:600]

    with open(os.path.join(src, "tests", "golden", "generators", "hello.bin"), "rb") as f:
        files["hello.bin"] = f.read()
    files["hello.bin.cut7"] = files["hello.bin"][:7]
    files["empty"] = b""
    files["one"] = b"Z"
    files["text"] = b"#!/bin/sh\necho not a binary format\n"
    files["ramp"] = bytes(i & 0xFF for i in range(300))
    files["big"] = bytes((i * 7) & 0xFF for i in range(65536 + 16))

    for name, data in files.items():
        with open(os.path.join(directory, name), "wb") as f:
            f.write(data)
    return sorted(files)


if __name__ == "__main__":
    make(sys.argv[1], sys.argv[2])
