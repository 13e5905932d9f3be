#!/usr/bin/env python3
"""tar: the members zv prints for archives made here by tar (ustar, GNU,
pax, v7), bsdtar and python (GNU base-256 numbers, long names, pax records,
a bsdtar-style mode), compared with python's tarfile, with bsdtar -tv and
with the raw header bytes."""
import io
import os
import stat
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


FIELDS = ["name", "mode", "mode bits", "uid", "user id", "gid", "group id", "size", "bytes",
          "mtime", "modified", "chksum", "checksum", "computed checksum", "typeflag",
          "linkname", "magic", "version", "uname", "gname", "devmajor", "devminor", "prefix"]
TYPE_BITS = {b"0": stat.S_IFREG, b"\0": stat.S_IFREG, b"1": stat.S_IFREG, b"2": stat.S_IFLNK,
             b"3": stat.S_IFCHR, b"4": stat.S_IFBLK, b"5": stat.S_IFDIR, b"6": stat.S_IFIFO,
             b"7": stat.S_IFREG}


def compare_header(check, what, block, info, values):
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
    # frombuf has checked the stored checksum against its own sum.
    check.equal(what + " checksum", int(values["checksum"]), int(block[148:155].strip(b" \0"), 8))
    check.equal(what + " computed checksum", int(values["computed checksum"]),
                sum(block[:148]) + 256 + sum(block[156:512]))


def pax_records(data):
    out, at = [], 0
    while at < len(data) and data[at:at + 1] != b"\0":
        length = int(data[at:data.index(b" ", at)])
        key, _, value = data[data.index(b" ", at) + 1:at + length - 1].partition(b"=")
        out.append((length, key, value))
        at += length
    return out


def bsdtar_list(path):
    tool = shutil_which("bsdtar")
    if not tool:
        return None
    out = subprocess.run([tool, "-tvf", path, "--numeric-owner"], capture_output=True, text=True,
                         check=True, env=dict(os.environ, TZ="UTC0")).stdout
    return [line.split(None, 8) for line in out.splitlines()]


def shutil_which(name):
    import shutil
    return shutil.which(name)


def compare(zv, check, path):
    tag = os.path.basename(path)
    data = open(path, "rb").read()
    rows, _ = zv.elements(INI, ["-d", "tar", "-f", "members", path])
    listed, _ = zv.elements(INI, ["-d", "tar_header", "-f", "next", path])
    blocks = headers(path)
    members = tarfile.open(path).getmembers()
    check.equal(f"{tag} header blocks", len(rows), len(blocks))
    check.equal(f"{tag} header blocks as a list", len(listed), len(blocks))
    check.equal(f"{tag} list and members agree", [r[:23] for r in listed], [r[:23] for r in rows])
    # The names as a reader resolves them from the long name and pax records
    # that come before a header.
    resolved, pending = [], {}
    at = 0
    for (block, info), row in zip(blocks, rows):
        what = f"{tag} {info.name}"
        values = dict(zip(FIELDS, row))
        compare_header(check, what, block, info, values)
        body = data[at + 512:at + 512 + info.size]
        kind = block[156:157]
        extra = row[23:]
        if kind in (b"L", b"K"):
            name = body.split(b"\0")[0]
            check.equal(what + " long name", extra, ['"%s" z' % zvfmt.printable(name)
                                                     if b"\0" in body else
                                                     '"%s"' % zvfmt.printable(body)])
            pending["path" if kind == b"L" else "linkpath"] = name.decode()
        elif kind in (b"x", b"g"):
            records = pax_records(body)
            shown, _ = zv.elements(INI, ["-d", "tar_header", "-a", str(at), "-f", "pax records",
                                         path])
            check.equal(what + " pax records", shown, [
                [str(length), '"%s"' % zvfmt.printable(key), '"%s"' % zvfmt.printable(value)]
                for length, key, value in records])
            if kind == b"x":
                pending.update({k.decode(): v.decode() for _, k, v in records})
        else:
            check.equal(what + " no extended data", extra, [])
            name = pending.get("path") or info.name
            resolved.append((name, pending.get("size"), row))
            pending = {}
        at += 512 + (info.size + 511) // 512 * 512
    check.equal(f"{tag} members", [n.rstrip("/") for n, _, _ in resolved],
                [m.name for m in members])
    for (name, pax_size, row), member in zip(resolved, members):
        if pax_size is None:
            check.equal(f"{tag} {name} size as tarfile", int(row[8]), member.size)
    listing = bsdtar_list(path)
    if listing is None:
        return
    check.equal(f"{tag} members as bsdtar -t", len(listing), len(resolved))
    for (name, pax_size, row), entry in zip(resolved, listing):
        what = f"{tag} {name} as bsdtar"
        kind = TYPES_BY_NAME.get(row[14])
        check.equal(what + " mode", stat.filemode(TYPE_BITS.get(kind, 0) | int(row[2], 0)),
                    entry[0])
        check.equal(what + " user id", int(row[4]), int(entry[2]))
        check.equal(what + " group id", int(row[6]), int(entry[3]))
        if kind not in (b"3", b"4"):
            check.equal(what + " size", int(pax_size or row[8]), int(entry[4]))
        shown = entry[8].split(" -> ")[0].split(" link to ")[0]
        check.equal(what + " name", shown.rstrip("/"), name.rstrip("/"))


TYPES_BY_NAME = {v: k for k, v in TYPES.items()}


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
    with tarfile.open("python-pax.tar", "w", format=tarfile.PAX_FORMAT,
                      pax_headers={"comment": "global record"}) as archive:
        add(archive, "p" * 130 + ".txt", b"pax long name")
        add(archive, "caf\u00e9", b"utf-8", uname="\u00fcser")
        add(archive, "fraction", b"", mtime=1577934245.25)
    archives.append("python-pax.tar")
    with tarfile.open("python-ustar.tar", "w", format=tarfile.USTAR_FORMAT) as archive:
        add(archive, "u" * 80 + "/" + "v" * 90, b"split into prefix and name")
        add(archive, "link", type=tarfile.SYMTYPE, linkname="target")
    archives.append("python-ustar.tar")
    for name in archives:
        compare(zv, check, os.path.join(tmp, name))
    # A member larger than 8 GiB has a base-256 size; only its header is
    # written, so the data runs past the end.
    info = tarfile.TarInfo("huge")
    info.size = 9 * 2 ** 30 + 3
    info.mtime = 1577934245
    block = info.tobuf(tarfile.GNU_FORMAT)
    huge = os.path.join(tmp, "huge.tar")
    open(huge, "wb").write(block + bytes(1024))
    check.true("huge size is base-256", block[124] == 0x80)
    shown = zv.members(INI, ["-d", "tar_header", huge])
    values = {k: v for k, v in shown.items()}
    values["mode bits"], values["user id"] = values["mode bits"], values["user id"]
    compare_header(check, "huge.tar", block, tarfile.TarInfo.frombuf(block, "utf-8", "strict"),
                   values)
    check.true("huge.tar data " + shown["data"][:20], shown["data"].startswith("( @0000"))
    gnu = os.path.join(tmp, "python-gnu.tar")
    blocks = headers(gnu)
    starts, at = [], 0
    for block, info in blocks:
        starts.append(at)
        at += 512 + (info.size + 511) // 512 * 512
    fields = [(s + 124, 12, "big") for s in starts[:4]] + [(s + 124, 1, "big") for s in starts[:2]]
    pax = os.path.join(tmp, "python-pax.tar")
    zvfmt.check_mutations(zv, check, INI, [["-d", "tar", "-f", "members"],
                                           ["-d", "tar_header", "-f", "next"]], gnu, fields)
    zvfmt.check_mutations(zv, check, INI, [["-d", "tar", "-f", "members"],
                                           ["-d", "tar_header", "-f", "pax records"]], pax,
                          [(124, 12, "big"), (512, 2, "big"), (512 + 30, 2, "big")])
    check.finish()


if __name__ == "__main__":
    main()
