#!/usr/bin/env python3
"""tar: the header blocks zv prints for archives made here by tar (ustar,
GNU, pax, v7) and by python (GNU base-256 numbers, a bsdtar-style mode),
compared with python's tarfile and with the raw header bytes."""
import io
import os
import subprocess
import sys
import tarfile
import time

import zvfmt

INI = "examples/tar.ini"
TYPES = {b"0": "regular file", b"\0": "regular file (old)", b"1": "hard link",
         b"2": "symbolic link", b"3": "character device", b"4": "block device", b"5": "directory",
         b"6": "FIFO", b"7": "contiguous file", b"x": "extended header",
         b"g": "global extended header", b"L": "GNU long name", b"K": "GNU long link name",
         b"S": "GNU sparse file", b"D": "GNU dump directory", b"M": "GNU multivolume",
         b"V": "GNU volume header"}
TEXTS = [("name", 0, 100), ("mode", 100, 8), ("uid", 108, 8), ("gid", 116, 8), ("size", 124, 12),
         ("mtime", 136, 12), ("chksum", 148, 8), ("linkname", 157, 100), ("magic", 257, 6),
         ("version", 263, 2), ("uname", 265, 32), ("gname", 297, 32), ("devmajor", 329, 8),
         ("devminor", 337, 8), ("prefix", 345, 155)]


def text_of(raw, zterm=True):
    """A buffer as zv writes it: up to a NUL with the z mark, else whole."""
    if zterm and b"\0" in raw:
        return '"%s" z' % zvfmt.printable(raw[:raw.index(b"\0")])
    return '"%s"' % zvfmt.printable(raw)


def headers(path):
    """Every header block of the archive, raw, with the member tarfile
    reads from it (None for the blocks of extended headers)."""
    data = open(path, "rb").read()
    blocks, at = [], 0
    while at + 512 <= len(data) and data[at:at + 512] != bytes(512):
        block = data[at:at + 512]
        info = tarfile.TarInfo.frombuf(block, "utf-8", "surrogateescape")
        blocks.append((block, info))
        at += 512 + (info.size + 511) // 512 * 512
    return blocks


def compare(zv, check, path):
    tag = os.path.basename(path)
    rows, _ = zv.elements(INI, ["-d", "tar_header", "-f", "next", path])
    blocks = headers(path)
    names = [m.name for m in tarfile.open(path)]
    check.equal(f"{tag} header blocks", len(rows), len(blocks))
    members = [b for b, _ in blocks if b[156:157] not in (b"L", b"K", b"x", b"g")]
    check.equal(f"{tag} members", len(members), len(names))
    for (block, info), row in zip(blocks, rows):
        what = f"{tag} {info.name}"
        values = dict(zip(["name", "mode", "mode bits", "uid", "user id", "gid", "group id",
                           "size", "bytes", "mtime", "modified", "chksum", "typeflag",
                           "linkname", "magic", "version", "uname", "gname", "devmajor",
                           "devminor", "prefix"], row))
        for name, at, length in TEXTS:
            check.equal(f"{what} {name}", values[name],
                        text_of(block[at:at + length], name != "version"))
        check.equal(what + " mode bits", int(values["mode bits"], 0), info.mode & 0o7777)
        check.equal(what + " user id", int(values["user id"]), info.uid)
        check.equal(what + " group id", int(values["group id"]), info.gid)
        check.equal(what + " bytes", int(values["bytes"]), info.size)
        check.equal(what + " modified", values["modified"],
                    time.strftime("%a %b %e %H:%M:%S %Y", time.gmtime(info.mtime)))
        check.equal(what + " typeflag", values["typeflag"],
                    TYPES.get(block[156:157], "0x%x" % block[156]))


def add(archive, name, data=b"", **fields):
    info = tarfile.TarInfo(name)
    info.size = len(data)
    info.mtime = 1577934245
    for key, value in fields.items():
        setattr(info, key, value)
    archive.addfile(info, io.BytesIO(data))


def main():
    zv = zvfmt.Zv(sys.argv[1], sys.argv[2])
    check = zvfmt.Check("tar")
    tmp = zvfmt.scratch_dir()
    os.chdir(tmp)
    open("hello.txt", "w").write("hello\n")
    os.mkdir("sub")
    open("sub/b.txt", "w").write("zv\n" * 300)
    os.symlink("hello.txt", "link")
    long_dir = "d" * 60 + "/" + "e" * 60
    os.makedirs(long_dir)
    open(long_dir + "/" + "f" * 90, "w").write("long\n")
    archives = []
    tar = zvfmt.need_tool("tar")
    if tar:
        for fmt in ["ustar", "gnu", "pax", "v7"]:
            name = fmt + ".tar"
            members = ["hello.txt", "sub", "link"] + ([] if fmt == "v7" else ["d" * 60])
            subprocess.run([tar, "--format=" + fmt, "--mtime=@1577934245", "--sort=name",
                            "-cf", name] + members, check=True)
            archives.append(name)
    bsdtar = zvfmt.need_tool("bsdtar")
    if bsdtar:
        for fmt in ["ustar", "pax", "gnutar"]:
            name = "bsdtar-" + fmt + ".tar"
            subprocess.run([bsdtar, "--format", fmt, "-cf", name, "hello.txt", "sub", "link"],
                           check=True)
            archives.append(name)
    with tarfile.open("python-gnu.tar", "w", format=tarfile.GNU_FORMAT) as archive:
        add(archive, "large ids", b"x", uid=2 ** 30, gid=3 * 2 ** 21, mode=0o4755)
        add(archive, "late", b"y" * 600, mtime=2 ** 33 + 5)
        add(archive, "n" * 120, b"long name")
        add(archive, "fifo", type=tarfile.FIFOTYPE)
        add(archive, "dev", type=tarfile.CHRTYPE, devmajor=4, devminor=64)
    archives.append("python-gnu.tar")
    # bsdtar writes numbers as digits, a space and a NUL.
    with tarfile.open("bsd.tar", "w", format=tarfile.USTAR_FORMAT) as archive:
        add(archive, "script", b"#!/bin/sh\n", mode=0o755, uid=1000, gid=1000)
    data = bytearray(open("bsd.tar", "rb").read())
    data[100:108] = b"000755 \0"
    data[108:116] = b"001750 \0"
    data[148:156] = b" " * 8
    data[148:156] = b"%06o\0 " % sum(data[:512])
    open("bsd.tar", "wb").write(data)
    archives.append("bsd.tar")
    for name in archives:
        compare(zv, check, os.path.join(tmp, name))
    check.finish()


if __name__ == "__main__":
    main()
