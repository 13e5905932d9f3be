#!/usr/bin/env python3
"""gzip: the header, data and trailer zv prints for files made here by gzip
and by python, compared with python's gzip and zlib (the CRC-32 and size of
what they decompress, the header CRC), with gzip -lvN (name, CRC) and with
struct for the header bytes that no reader shows."""
import gzip
import io
import os
import struct
import subprocess
import sys
import time
import zlib

import zvfmt

INI = "examples/gzip.ini"
FLAGS = [(0x1, "text"), (0x2, "header crc"), (0x4, "extra"), (0x8, "name"), (0x10, "comment")]
XFL = {2: "slowest", 4: "fastest"}
SYSTEMS = {0: "FAT", 1: "Amiga", 2: "VMS", 3: "Unix", 4: "VM/CMS", 5: "Atari TOS", 6: "HPFS",
           7: "Macintosh", 8: "Z-System", 9: "CP/M", 10: "TOPS-20", 11: "NTFS", 12: "QDOS",
           13: "Acorn RISCOS", 255: "unknown"}


def header(data):
    """The optional parts of the header, raw, and where the deflate data
    begins."""
    flags = data[3]
    at, out = 10, {}
    if flags & 4:
        length = struct.unpack_from("<H", data, at)[0]
        out["extra length"] = length
        subfields, sub = [], at + 2
        while sub + 4 <= at + 2 + length:
            sid, size = struct.unpack_from("<2sH", data, sub)
            subfields.append((sid, size, data[sub + 4:sub + 4 + size]))
            sub += 4 + size
        out["extra"] = subfields
        at += 2 + length
    for bit, name in ((8, "name"), (16, "comment")):
        if flags & bit:
            end = data.index(b"\0", at)
            out[name] = data[at:end]
            at = end + 1
    if flags & 2:
        out["header crc"] = (struct.unpack_from("<H", data, at)[0], zlib.crc32(data[:at]) & 0xFFFF)
        at += 2
    return out, at


def gzip_list(path):
    """gzip -lvN: the CRC and the stored name (or the file's own)."""
    tool = zvfmt.need_tool("gzip")
    if not tool:
        return None
    out = subprocess.run([tool, "-lvN", path], capture_output=True, text=True, check=True).stdout
    fields = out.splitlines()[1].split(None, 8)
    return int(fields[1], 16), os.path.basename(fields[8])


def members(data):
    """The decompressed data of each member, by zlib, and the length of the
    first member."""
    out, first = [], None
    while data:
        inflate = zlib.decompressobj(31)
        out.append(inflate.decompress(data) + inflate.flush())
        first = first or len(data) - len(inflate.unused_data)
        data = inflate.unused_data
    return out, first


def compare(zv, check, path):
    tag = os.path.basename(path)
    data = open(path, "rb").read()
    shown = zv.members(INI, ["-d", "gzip", path])
    raw, start = header(data)
    parts, first = members(data)
    with gzip.GzipFile(path) as f:
        whole = f.read()
    with gzip.GzipFile(fileobj=io.BytesIO(data[:first])) as f:
        f.read()
        mtime = f.mtime
    check.equal(f"{tag} gzip and zlib agree", b"".join(parts), whole)
    check.equal(f"{tag} magic", shown["magic"], "++ 0x1f8b")
    check.equal(f"{tag} method", shown["method"], zvfmt.mapped(data[2], {8: "deflate"}))
    check.equal(f"{tag} flags", shown["flags"], zvfmt.flags(data[3], FLAGS))
    check.equal(f"{tag} modified", shown["modified"],
                time.strftime("%a %b %e %H:%M:%S %Y", time.gmtime(mtime)))
    check.equal(f"{tag} extra flags", shown["extra flags"], zvfmt.mapped(data[8], XFL))
    check.equal(f"{tag} system", shown["system"], zvfmt.mapped(data[9], SYSTEMS))
    if "extra" in raw:
        check.equal(f"{tag} extra length", int(shown["extra length"]), raw["extra length"])
        check.equal(f"{tag} extra", shown["extra"], "[%s]" % ",".join(
            "{'%s',%d,@%s}" % (zvfmt.printable(sid), size, body.hex())
            for sid, size, body in raw["extra"]))
        rows, _ = zv.elements(INI, ["-d", "gzip", "-f", "extra", path])
        check.equal(f"{tag} extra subfields", [r[0] for r in rows],
                    ["'%s'" % zvfmt.printable(s) for s, _, _ in raw["extra"]])
    else:
        check.equal(f"{tag} extra length", shown["extra length"], "absent")
        check.equal(f"{tag} extra", shown["extra"], "absent")
    listed = gzip_list(path)
    for name in ("name", "comment"):
        if name in raw:
            check.equal(f"{tag} {name}", shown[name], '"%s" z' % zvfmt.printable(raw[name]))
        else:
            check.equal(f"{tag} {name}", shown[name], "absent")
    if listed and "name" in raw:
        check.equal(f"{tag} name as gzip -lN", zvfmt.quoted(shown["name"])[0], listed[1])
    if "header crc" in raw:
        stored, computed = raw["header crc"]
        check.equal(f"{tag} header crc", int(shown["header crc"], 0), stored)
        check.equal(f"{tag} header crc is zlib's", int(shown["header crc"], 0), computed)
    else:
        check.equal(f"{tag} header crc", shown["header crc"], "absent")
    body = data[start:len(data) - 8]
    # A long line is cut at 500 columns.
    hex_text = "@" + body.hex()
    check.true(f"{tag} compressed data {shown['compressed data'][:20]}",
               hex_text.startswith(shown["compressed data"]) and
               len(shown["compressed data"]) >= min(len(hex_text), 480))
    if len(parts) == 1:
        # The deflate stream ends exactly where zv's data ends.
        inflate = zlib.decompressobj(-15)
        check.equal(f"{tag} data inflates", inflate.decompress(body) + inflate.flush(), whole)
        check.true(f"{tag} data ends the stream", inflate.eof and not inflate.unused_data)
    # The trailer is the last member's.
    check.equal(f"{tag} crc-32", int(shown["crc-32"], 0), zlib.crc32(parts[-1]))
    check.equal(f"{tag} size", int(shown["size"]), len(parts[-1]) % 2 ** 32)
    if listed and len(parts) == 1:
        check.equal(f"{tag} crc-32 as gzip -l", int(shown["crc-32"], 0), listed[0])


def made_by_hand(path, data, flags, extra=b"", name=b"", comment=b""):
    """A member with every optional header part the flags name."""
    deflate = zlib.compressobj(9, zlib.DEFLATED, -15)
    body = deflate.compress(data) + deflate.flush()
    head = b"\x1f\x8b\x08" + bytes([flags]) + struct.pack("<I", 1234567890) + b"\x02\x0b"
    if flags & 4:
        head += struct.pack("<H", len(extra)) + extra
    if flags & 8:
        head += name + b"\0"
    if flags & 16:
        head += comment + b"\0"
    if flags & 2:
        head += struct.pack("<H", zlib.crc32(head) & 0xFFFF)
    open(path, "wb").write(head + body + struct.pack("<II", zlib.crc32(data), len(data)))


def main():
    zv = zvfmt.Zv(sys.argv[1], sys.argv[2])
    check = zvfmt.Check("gzip")
    tmp = zvfmt.scratch_dir()
    os.chdir(tmp)
    text = b"".join(b"line %d of the text\n" % i for i in range(300))
    open("text.txt", "wb").write(text)
    open("empty", "wb").close()
    os.utime("text.txt", (1577934245, 1577934245))
    paths = []
    tool = zvfmt.need_tool("gzip")
    if tool:
        for name, args in (("named.gz", ["-9", "-N"]), ("plain.gz", ["-1", "-n"])):
            with open(name, "wb") as out:
                subprocess.run([tool, "-c"] + args + ["text.txt"], stdout=out, check=True)
            paths.append(name)
        with open("empty.gz", "wb") as out:
            subprocess.run([tool, "-c", "empty"], stdout=out, check=True)
        paths.append("empty.gz")
        with open("stdin.gz", "wb") as out:
            subprocess.run([tool, "-c"], input=b"from a pipe\n", stdout=out, check=True)
        paths.append("stdin.gz")
    open("python.gz", "wb").write(gzip.compress(text, mtime=2 ** 31 + 7))
    paths.append("python.gz")
    with open("python-named.gz", "wb") as raw:
        with gzip.GzipFile("inner name.txt", "wb", fileobj=raw, mtime=86400) as f:
            f.write(b"named by python\n")
    paths.append("python-named.gz")
    extra = b"AB" + struct.pack("<H", 3) + b"xyz" + b"zv" + struct.pack("<H", 0)
    made_by_hand("full.gz", text, 0x1F, extra, b"name.txt", b"a comment")
    made_by_hand("comment.gz", b"c", 0x12, comment=b"only a comment")
    paths += ["full.gz", "comment.gz"]
    # Two members one after the other, as cat makes them.
    open("two.gz", "wb").write(gzip.compress(b"first\n", mtime=5) + gzip.compress(b"second\n"))
    paths.append("two.gz")
    for path in paths:
        compare(zv, check, os.path.join(tmp, path))
    full = os.path.join(tmp, "full.gz")
    size = os.path.getsize(full)
    zvfmt.check_mutations(zv, check, INI, [["-d", "gzip"], ["-d", "gzip", "-f", "extra"]], full,
                          [(3, 1, "little"), (10, 2, "little"), (14, 2, "little"),
                           (21, 2, "little"), (size - 4, 4, "little")])
    check.finish()


if __name__ == "__main__":
    main()
