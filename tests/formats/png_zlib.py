#!/usr/bin/env python3
"""PNG: the chunk list zv prints for images made here, compared with the
chunks python reads with struct, and each CRC with zlib's."""
import os
import struct
import subprocess
import sys
import zlib

import zvfmt

INI = "examples/png.ini"
COLOURS = {0: "greyscale", 2: "truecolour", 3: "indexed", 4: "greyscale+alpha",
           6: "truecolour+alpha"}


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def chunks(data):
    at, out = 8, []
    while at + 12 <= len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        body = data[at + 8:at + 8 + length]
        crc = struct.unpack_from(">I", data, at + 8 + length)[0]
        out.append((length, kind, body, crc))
        at += 12 + length
        if kind == b"IEND":
            break
    return out


def layout(kind, body):
    """The values zv shows for the data of the chunk types it lays out."""
    if kind == b"IHDR":
        w, h, depth, colour, comp, filt, interlace = struct.unpack(">IIBBBBB", body)
        return "{%d,%d,%d,%s,%d,%d,%s}" % (w, h, depth, zvfmt.mapped(colour, COLOURS), comp, filt,
                                           ["none", "Adam7"][interlace])
    if kind == b"pHYs":
        x, y, unit = struct.unpack(">IIB", body)
        return "{%d,%d,%s}" % (x, y, ["unknown", "metre"][unit])
    if kind == b"tIME":
        return "{%d,%d,%d,%d,%d,%d}" % struct.unpack(">HBBBBB", body)
    return None


def compare(zv, check, path):
    tag = os.path.basename(path)
    data = open(path, "rb").read()
    first = zv.members(INI, ["-d", "png", path])
    check.equal(f"{tag} signature", first["signature"], "++ @" + data[:8].hex())
    rows, end = zv.elements(INI, ["-d", "png_chunk", "-a", "8", "-f", "next", path])
    want = chunks(data)
    check.equal(f"{tag} chunks", len(rows), len(want))
    for i, (row, (length, kind, body, crc)) in enumerate(zip(rows, want)):
        what = f"{tag} chunk {i}"
        check.equal(what + " length", int(row[0]), length)
        check.equal(what + " type", row[1], "'%s'" % zvfmt.printable(kind))
        check.equal(what + " crc", int(row[2], 0), crc)
        check.equal(what + " crc is zlib's", int(row[2], 0), zlib.crc32(kind + body))
        check.equal(what + " data", row[3] if len(row) > 3 else None, layout(kind, body))


def main():
    zv = zvfmt.Zv(sys.argv[1], sys.argv[2])
    check = zvfmt.Check("PNG")
    tmp = zvfmt.scratch_dir()
    tiny = os.path.join(tmp, "tiny.png")
    subprocess.run([sys.executable, os.path.join(zv.src, "examples/data/make_png.py"), tiny],
                   check=True)
    paths = [tiny]
    # 16-bit greyscale with alpha, interlaced, its image data in three chunks.
    rows = b"".join(b"\0" + bytes(range(i, i + 16)) for i in range(4))
    packed = zlib.compress(rows, 9)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 4, 16, 4, 0, 0, 1))
    png += chunk(b"pHYs", struct.pack(">IIB", 1, 2, 0))
    png += chunk(b"gAMA", struct.pack(">I", 45455))
    for part in (packed[:5], packed[5:9], packed[9:]):
        png += chunk(b"IDAT", part)
    png += chunk(b"tIME", struct.pack(">HBBBBB", 1999, 12, 31, 23, 59, 60))
    png += chunk(b"IEND", b"")
    other = os.path.join(tmp, "grey.png")
    open(other, "wb").write(png)
    paths.append(other)
    for path in paths:
        compare(zv, check, path)
    check.finish()


if __name__ == "__main__":
    main()
