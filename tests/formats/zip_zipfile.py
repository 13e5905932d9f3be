#!/usr/bin/env python3
"""ZIP: the local headers with their extra fields, data and descriptors,
the central directory and the end records zv prints for archives made here
by zip, jar and python, compared with python's zipfile (and struct, for the
raw values that zipfile does not expose)."""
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
EXTRA_IDS = {0x0001: "zip64", 0x000A: "NTFS", 0x000D: "Unix", 0x5455: "extended timestamp",
             0x5855: "Info-ZIP Unix", 0x7075: "Info-ZIP Unicode path",
             0x7875: "Info-ZIP Unix ids", 0xCAFE: "JAR marker", 0x9901: "AES"}


def elements(zv, args):
    """The elements of a list print-out, with the arrays inside an element
    (its extra fields) kept as one value each."""
    rows, _ = zv.elements(INI, args)
    out = []
    for parts in rows:
        row = []
        for part in parts:
            if row and row[-1].count("[") > row[-1].count("]"):
                row[-1] += "," + part
            else:
                row.append(part)
        out.append(row)
    return out


def dos_time(text):
    return tuple(int(v) for v in text.strip("{}").split(","))


def extra_records(extra):
    out, at = [], 0
    while at + 4 <= len(extra):
        rid, size = struct.unpack_from("<HH", extra, at)
        out.append((rid, size, extra[at + 4:at + 4 + size], at))
        at += 4 + size
    return out


def zip64_record(extra):
    """The offset of the zip64 record among the first four, or None."""
    for rid, size, _, at in extra_records(extra)[:4]:
        if rid == 1 and at + 20 <= len(extra):
            return at
    return None


def hex_prefix(check, what, shown, raw):
    """A buffer in hex; a long one is cut with its line at 500 columns."""
    want = "@" + raw.hex()
    check.true(f"{what}: zv shows {shown[:40]!r}..., expected {want[:40]!r}...",
               want.startswith(shown) and len(shown) >= min(len(want), 400))


def compare_extra(zv, check, what, view, raw):
    if not raw:
        return
    rows, _ = zv.elements(INI, view[:-1] + ["-f", "extra", view[-1]])
    records = extra_records(raw)
    check.equal(what + " extra records", len(rows), len(records))
    for row, (rid, size, body, _) in zip(rows, records):
        check.equal(what + " extra id", row[0], zvfmt.mapped(rid, EXTRA_IDS))
        check.equal(what + " extra size", int(row[1]), size)
        hex_prefix(check, what + " extra data", row[2], body)


def compare_end(zv, check, tag, path, data, archive):
    end = zv.members(INI, ["-d", "zip_end", "-a", "zip_end_record", path])
    at = data.rfind(b"PK\5\6")
    check.equal(f"{tag} end signature", end["signature"], "++ 'PK..'")
    fields = struct.unpack_from("<HHHHIIH", data, at + 4)
    for name, value in zip(["this disk", "central directory disk", "entries on this disk",
                            "entries", "central directory size"], fields):
        check.equal(f"{tag} end {name}", int(end[name]), value)
    check.equal(f"{tag} end entries match the archive", int(end["entries"]) % 0x10000,
                len(archive.infolist()) % 0x10000)
    check.equal(f"{tag} end central directory", int(end["central directory"].split("->")[0], 0),
                fields[5])
    check.equal(f"{tag} end comment length", int(end["comment length"]), len(archive.comment))
    check.equal(f"{tag} end comment", end["comment"], '"%s"' % zvfmt.printable(archive.comment))
    if data[at - 20:at - 16] != b"PK\6\7":
        check.equal(f"{tag} end zip64 locator", end["zip64 locator"], "absent")
        check.equal(f"{tag} end zip64 end", end["zip64 end"], "absent")
        return fields[5]
    disk, offset, disks = struct.unpack_from("<IQI", data, at - 16)
    check.equal(f"{tag} zip64 locator", zvfmt.split_instance(end["zip64 locator"]),
                ["'PK..'", str(disk), "0x%016x->zip64_end" % offset, str(disks)])
    raw = struct.unpack_from("<4sQBBHIIQQQQ", data, offset)
    check.equal(f"{tag} zip64 end entries match the archive", raw[8], len(archive.infolist()))
    check.equal(f"{tag} zip64 end", zvfmt.split_instance(end["zip64 end"]),
                ["'PK..'", str(raw[1]), str(raw[2]), zvfmt.mapped(raw[3], SYSTEMS), str(raw[4]),
                 str(raw[5]), str(raw[6]), str(raw[7]), str(raw[8]), str(raw[9]),
                 "0x%016x" % raw[10], "@" + data[offset + 56:offset + 12 + raw[1]].hex()])
    return raw[10]


def compare_central(zv, check, tag, path, data, archive, start):
    infos = archive.infolist()
    rows = elements(zv, ["-d", "zip", "-f", "central directory", path])
    check.equal(f"{tag} central entries", len(rows), len(infos))
    at = start
    for info, row in zip(infos, rows):
        what = f"{tag} central {info.filename}"
        raw = struct.unpack_from("<4s6H3I5H2I", data, at)
        (signature, made_by, made_on, needed, flags, method, modified, crc, csize, size,
         name_length, extra_length, comment_length, disk, internal, external, local, name,
         extra, comment) = row
        check.equal(what + " signature", signature, "'PK..'")
        check.equal(what + " version made by", int(made_by), info.create_version)
        check.equal(what + " made on", made_on, zvfmt.mapped(info.create_system, SYSTEMS))
        check.equal(what + " version needed", int(needed), info.extract_version)
        check.equal(what + " flags", flags, zvfmt.flags(info.flag_bits, FLAGS))
        check.equal(what + " method", method, zvfmt.mapped(info.compress_type, METHODS))
        check.equal(what + " modified", dos_time(modified), info.date_time)
        check.equal(what + " crc-32", int(crc, 0), info.CRC)
        # zipfile gives the sizes and offset from the zip64 record.
        check.equal(what + " compressed size", int(csize),
                    info.compress_size if raw[8] != 0xFFFFFFFF else raw[8])
        check.equal(what + " size", int(size), info.file_size if raw[9] != 0xFFFFFFFF else raw[9])
        check.equal(what + " name length", int(name_length), len(info.orig_filename.encode(
            "utf-8" if info.flag_bits & 0x800 else "cp437")))
        check.equal(what + " extra length", int(extra_length), len(info.extra))
        check.equal(what + " comment length", int(comment_length), len(info.comment))
        check.equal(what + " disk", int(disk), info.volume)
        check.equal(what + " internal attributes", int(internal, 0), info.internal_attr)
        check.equal(what + " external attributes", int(external, 0), info.external_attr)
        check.equal(what + " local header", int(local, 0),
                    info.header_offset if raw[16] != 0xFFFFFFFF else raw[16])
        check.equal(what + " name", name, '"%s"' % shown_name(info))
        check.equal(what + " comment", comment, '"%s"' % zvfmt.printable(info.comment))
        compare_extra(zv, check, what, ["-d", "zip_central", "-a", str(at), path], info.extra)
        at += 46 + raw[10] + raw[11] + raw[12]


def shown_name(info):
    return zvfmt.printable(info.orig_filename.encode("utf-8" if info.flag_bits & 0x800 else "cp437"))


def compare_local(zv, check, tag, path, data, archive):
    infos = archive.infolist()
    rows = elements(zv, ["-d", "zip", "-f", "entries", path])
    listed, _ = zv.elements(INI, ["-d", "zip_local", "-f", "next", path])
    check.equal(f"{tag} local headers", len(rows), len(infos))
    check.equal(f"{tag} local headers as a list", len(listed), len(infos))
    for info, row in zip(infos, rows):
        what = f"{tag} local {info.filename}"
        at = info.header_offset
        raw = struct.unpack_from("<4sHHHHHIIIHH", data, at)
        extra = data[at + 30 + raw[9]:at + 30 + raw[9] + raw[10]]
        start = at + 30 + raw[9] + raw[10]
        (signature, needed, flags, method, modified, crc, csize, size, name_length,
         extra_length, name, _, z64) = row[:13]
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
        check.equal(what + " name", name, '"%s"' % shown_name(info))
        record = zip64_record(extra)
        check.equal(what + " zip64 extra", int(z64, 0), 0 if record is None else
                    at + 30 + raw[9] + record)
        # The data zipfile reads: compress_size bytes after the extra field.
        # A list line leaves it out; the members show it in parentheses.
        body = zv.members(INI, ["-d", "zip_local", "-a", str(at), path])["data"]
        body = body[2:-2] if body.endswith(" )") else body[2:]
        hex_prefix(check, what + " data", body, data[start:start + info.compress_size])
        compare_extra(zv, check, what, ["-d", "zip_local", "-a", str(at), path], extra)
        if not info.flag_bits & 8:
            check.equal(what + " no descriptor", len(row), 13)
            continue
        check.equal(what + " descriptor", len(row), 14)
        end = start + info.compress_size
        signed = data[end:end + 4] == b"PK\7\x08"
        descriptor = zvfmt.split_instance(row[13] if len(row) > 13 else "{}")
        check.equal(what + " descriptor", descriptor,
                    (["'PK..'"] if signed else []) +
                    ["0x%08x" % info.CRC, str(info.compress_size), str(info.file_size)])


def compare(zv, check, path):
    tag = os.path.basename(path)
    data = open(path, "rb").read()
    archive = zipfile.ZipFile(path)
    whole = zv.members(INI, ["-d", "zip", path])
    check.true(f"{tag} whole archive {whole}",
               all("???" not in whole[k] for k in ("entries", "central directory", "end")))
    start = compare_end(zv, check, tag, path, data, archive)
    compare_central(zv, check, tag, path, data, archive, start)
    compare_local(zv, check, tag, path, data, archive)


class Unseekable(io.RawIOBase):
    """A stream python's zipfile cannot seek back in, so that it writes data
    descriptors."""

    def __init__(self, out):
        self.out = out

    def writable(self):
        return True

    def write(self, b):
        return self.out.write(b)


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
                ("descriptors.zip", ["-fd", "descriptors.zip", "hello.txt", "sub/c.bin"]),
                ("outer.zip", ["-0", "outer.zip", "stored.zip", "b.txt"])]
        for name, args in runs:
            subprocess.run([zip_tool, "-q"] + args, check=True)
            archives.append(name)
        # Written to a pipe, zip cannot go back to the headers.
        streamed = subprocess.run(f"'{zip_tool}' -q - hello.txt b.txt | cat", shell=True,
                                  capture_output=True, check=True).stdout
        open("piped.zip", "wb").write(streamed)
        streamed = subprocess.run(f"'{zip_tool}' -q - - | cat", shell=True, input=b"from stdin\n" * 9,
                                  capture_output=True, check=True).stdout
        open("stdin.zip", "wb").write(streamed)
        with open("stdin-file.zip", "wb") as out:
            subprocess.run([zip_tool, "-q", "-", "-"], input=b"to a file\n", stdout=out, check=True)
        archives += ["piped.zip", "stdin.zip", "stdin-file.zip"]
        subprocess.run([zip_tool, "-q", "-z", "stored.zip"], input=b"a comment\n", check=True)
    jar = zvfmt.need_tool("jar")
    if jar:
        subprocess.run([jar, "cf", "classes.jar", "hello.txt", "sub"], check=True)
        archives.append("classes.jar")
    with zipfile.ZipFile("python.zip", "w", zipfile.ZIP_DEFLATED) as z:
        z.comment = b"made by python"
        z.writestr("first", "one")
        info = zipfile.ZipInfo("second/with extra", (2021, 12, 31, 23, 59, 58))
        info.extra = struct.pack("<HH4s", 0xCAFE, 4, b"zvzv")
        info.comment = b"member comment"
        z.writestr(info, b"two" * 100, zipfile.ZIP_STORED)
        z.writestr("caf\u00e9", "utf-8 name")
    with zipfile.ZipFile("python64.zip", "w", zipfile.ZIP_DEFLATED) as z:
        with z.open("forced", "w", force_zip64=True) as f:
            f.write(b"zip64 " * 100)
        with z.open(zipfile.ZipInfo("forced, stored"), "w", force_zip64=True) as f:
            f.write(b"stored")
        z.writestr("small", b"abc")
        # python puts the zip64 record after the extra records it is given.
        info = zipfile.ZipInfo("zip64 record second", (2000, 2, 29, 12, 0, 0))
        info.extra = struct.pack("<HH4s", 0xCAFE, 4, b"zvzv") + struct.pack("<HH", 0x5455, 0)
        with z.open(info, "w", force_zip64=True) as f:
            f.write(b"after two records")
    with open("python-stream.zip", "wb") as raw:
        with zipfile.ZipFile(Unseekable(raw), "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("streamed", b"no going back\n" * 20)
            with z.open("streamed 64", "w", force_zip64=True) as f:
                f.write(b"sixty-four")
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as z:
        z.writestr("inner", "x")
    with zipfile.ZipFile("nested.zip", "w", zipfile.ZIP_STORED) as z:
        z.writestr("inner.zip", buffer.getvalue())
    archives += ["python.zip", "python64.zip", "python-stream.zip", "nested.zip"]
    for name in archives:
        compare(zv, check, os.path.join(tmp, name))
    # The counts, lengths and offsets of an archive with a zip64 record, a
    # descriptor and a comment.
    path = os.path.join(tmp, "python64.zip")
    data = open(path, "rb").read()
    end = data.rfind(b"PK\5\6")
    fields = [(end + off, width, "little") for off, width in ((10, 2), (12, 4), (16, 4), (20, 2))]
    fields += [(end - 12, 8, "little")]
    for info in zipfile.ZipFile(path).infolist()[:2]:
        at = info.header_offset
        fields += [(at + 18, 4, "little"), (at + 26, 2, "little"), (at + 28, 2, "little"),
                   (at + 30 + len(info.filename) + 2, 2, "little"),
                   (at + 30 + len(info.filename) + 12, 8, "little")]
    start = struct.unpack_from("<I", data, end + 16)[0]
    fields += [(start + 20, 4, "little"), (start + 28, 2, "little"), (start + 30, 2, "little"),
               (start + 32, 2, "little")]
    views = [["-d", "zip"], ["-d", "zip", "-f", "entries"], ["-d", "zip", "-f", "central directory"],
             ["-d", "zip_local", "-f", "next"], ["-d", "zip_end", "-a", "zip_end_record"]]
    zvfmt.check_mutations(zv, check, INI, views, path, fields)
    check.finish()


if __name__ == "__main__":
    main()
