#!/usr/bin/env python3
"""ZIP: the local headers, the central directory and the end record zv
prints for archives made here by zip and by python, compared with python's
zipfile (and struct, for the raw values of the local headers)."""
import io
import os
import struct
import subprocess
import sys
import zipfile

import zvfmt

INI = "examples/zip.ini"
FLAGS = [(0x1, "encrypted"), (0x8, "sizes after data"), (0x40, "strong encryption"),
         (0x800, "UTF-8")]
METHODS = {0: "stored", 1: "shrunk", 6: "imploded", 8: "deflated", 9: "deflate64", 12: "bzip2",
           14: "LZMA", 93: "zstd", 95: "xz", 99: "AES"}
SYSTEMS = {0: "MS-DOS", 3: "Unix", 10: "NTFS", 14: "VFAT", 19: "macOS"}


def dos_time(text):
    return tuple(int(v) for v in text.strip("{}").split(","))


def central_headers(data, at, count):
    """The raw sizes and local header offsets of the central directory."""
    rows = []
    for _ in range(count):
        raw = struct.unpack_from("<4s6H3I5H2I", data, at)
        rows.append((raw[8], raw[9], raw[16]))
        at += 46 + raw[10] + raw[11] + raw[12]
    return rows


def central_start(data, end):
    offset = struct.unpack_from("<I", data, end + 16)[0]
    if offset == 0xFFFFFFFF and data[end - 20:end - 16] == b"PK\6\7":
        zip64_end = struct.unpack_from("<Q", data, end - 12)[0]
        offset = struct.unpack_from("<Q", data, zip64_end + 48)[0]
    return offset


def shown_name(info):
    return zvfmt.printable(info.orig_filename.encode("utf-8" if info.flag_bits & 0x800 else "cp437"))


def compare(zv, check, path):
    tag = os.path.basename(path)
    data = open(path, "rb").read()
    archive = zipfile.ZipFile(path)
    infos = archive.infolist()

    end = zv.members(INI, ["-d", "zip_end", "-a", "zip_end_record", path])
    at = data.rfind(b"PK\5\6")
    check.equal(f"{tag} end signature", end["signature"], "++ 'PK..'")
    fields = struct.unpack_from("<HHHHIIH", data, at + 4)
    for name, value in zip(["this disk", "central directory disk", "entries on this disk",
                            "entries", "central directory size"], fields):
        check.equal(f"{tag} end {name}", int(end[name]), value)
    check.equal(f"{tag} end entries match the archive", int(end["entries"]) % 0x10000,
                len(infos) % 0x10000)
    check.equal(f"{tag} end central directory", int(end["central directory"].split("->")[0], 0),
                fields[5])
    check.equal(f"{tag} end comment length", int(end["comment length"]), len(archive.comment))
    check.equal(f"{tag} end comment", end["comment"], '"%s"' % zvfmt.printable(archive.comment))

    rows, _ = zv.elements(INI, ["-d", "zip_central", "-a", "zip_central_directory", "-f", "next",
                                path])
    check.equal(f"{tag} central entries", len(rows), len(infos))
    for info, row, raw in zip(infos, rows, central_headers(data, central_start(data, at), len(infos))):
        what = f"{tag} central {info.filename}"
        (signature, made_by, made_on, needed, flags, method, modified, crc, csize, size,
         name_length, extra_length, comment_length, disk, internal, external, local, name) = row
        check.equal(what + " signature", signature, "'PK..'")
        check.equal(what + " version made by", int(made_by), info.create_version)
        check.equal(what + " made on", made_on, zvfmt.mapped(info.create_system, SYSTEMS))
        check.equal(what + " version needed", int(needed), info.extract_version)
        check.equal(what + " flags", flags, zvfmt.flags(info.flag_bits, FLAGS))
        check.equal(what + " method", method, zvfmt.mapped(info.compress_type, METHODS))
        check.equal(what + " modified", dos_time(modified), info.date_time)
        check.equal(what + " crc-32", int(crc, 0), info.CRC)
        check.equal(what + " compressed size", int(csize), raw[0])
        check.equal(what + " size", int(size), raw[1])
        check.equal(what + " name length", int(name_length), len(info.orig_filename.encode()))
        check.equal(what + " extra length", int(extra_length), len(info.extra))
        check.equal(what + " comment length", int(comment_length), len(info.comment))
        check.equal(what + " disk", int(disk), info.volume)
        check.equal(what + " internal attributes", int(internal, 0), info.internal_attr)
        check.equal(what + " external attributes", int(external, 0), info.external_attr)
        check.equal(what + " local header", int(local, 0), raw[2])
        text, _ = zvfmt.quoted(name)
        check.true(f"{what} name {text!r}", text.startswith(shown_name(info)))

    rows, _ = zv.elements(INI, ["-d", "zip_local", "-f", "next", path])
    check.equal(f"{tag} local headers", len(rows), len(infos))
    for info, row in zip(infos, rows):
        what = f"{tag} local {info.filename}"
        raw = struct.unpack_from("<4sHHHHHIIIHH", data, info.header_offset)
        (signature, needed, flags, method, modified, crc, csize, size, name_length,
         extra_length, name) = row
        check.equal(what + " signature", signature, "'PK..'")
        check.equal(what + " version needed", int(needed), raw[1])
        check.equal(what + " flags", flags, zvfmt.flags(info.flag_bits, FLAGS))
        check.equal(what + " method", method, zvfmt.mapped(info.compress_type, METHODS))
        check.equal(what + " modified", dos_time(modified), info.date_time)
        check.equal(what + " crc-32", int(crc, 0), raw[6])
        check.equal(what + " compressed size", int(csize), raw[7])
        check.equal(what + " size", int(size), raw[8])
        check.equal(what + " name length", int(name_length), raw[9])
        check.equal(what + " extra length", int(extra_length), raw[10])
        text, _ = zvfmt.quoted(name)
        check.true(f"{what} name {text!r}", text.startswith(shown_name(info)))


def main():
    zv = zvfmt.Zv(sys.argv[1], sys.argv[2])
    check = zvfmt.Check("ZIP")
    tmp = zvfmt.scratch_dir()
    os.chdir(tmp)
    open("hello.txt", "w").write("hello\n" * 50)
    open("b.txt", "w").write("zv\n")
    os.mkdir("sub")
    open("sub/c.bin", "wb").write(bytes(range(256)) * 8)
    archives = []
    zip_tool = zvfmt.need_tool("zip")
    if zip_tool:
        runs = [("stored.zip", ["-0", "stored.zip", "hello.txt", "b.txt"]),
                ("deflated.zip", ["-r", "deflated.zip", "hello.txt", "sub"]),
                ("zip64.zip", ["-fz", "zip64.zip", "hello.txt", "b.txt"]),
                ("outer.zip", ["-0", "outer.zip", "stored.zip", "b.txt"])]
        for name, args in runs:
            subprocess.run([zip_tool, "-q"] + args, check=True)
            archives.append(name)
        with open("piped.zip", "wb") as out:
            subprocess.run([zip_tool, "-q", "-", "hello.txt", "b.txt"], stdout=out, check=True)
        archives.append("piped.zip")
        subprocess.run([zip_tool, "-q", "-z", "stored.zip"], input=b"a comment\n", check=True)
        archives.append("stored.zip")
    with zipfile.ZipFile("python.zip", "w", zipfile.ZIP_DEFLATED) as z:
        z.comment = b"made by python"
        z.writestr("first", "one")
        info = zipfile.ZipInfo("second/with extra", (2021, 12, 31, 23, 59, 58))
        info.extra = struct.pack("<HH4s", 0xCAFE, 4, b"zvzv")
        info.comment = b"member comment"
        z.writestr(info, b"two" * 100, zipfile.ZIP_STORED)
        z.writestr("caf\u00e9", "utf-8 name")
    archives.append("python.zip")
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as z:
        z.writestr("inner", "x")
    with zipfile.ZipFile("nested.zip", "w", zipfile.ZIP_STORED) as z:
        z.writestr("inner.zip", buffer.getvalue())
    archives.append("nested.zip")
    for name in archives:
        compare(zv, check, os.path.join(tmp, name))
    check.finish()


if __name__ == "__main__":
    main()
