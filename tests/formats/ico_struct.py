#!/usr/bin/env python3
"""ICO: the directory, entries and images zv prints for icons made by
ImageMagick's convert (BMP and PNG images) and by python (a cursor with a
PNG and a 1-bit BMP inside), compared with python's struct (there is no
other reader of the directory) and with what identify says of each image."""
import os
import re
import struct
import subprocess
import sys
import zlib

import zvfmt

INI = "examples/ico.ini"
COLOURS = {0: "greyscale", 2: "truecolour", 3: "indexed", 4: "greyscale+alpha",
           6: "truecolour+alpha"}
PNG = b"\x89PNG\r\n\x1a\n"


def read_ico(data):
    kind, count = struct.unpack_from("<HH", data, 2)
    entries = []
    for i in range(count):
        e = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        image = data[e[7]:e[7] + e[6]]
        entries.append((e, image))
    return kind, count, entries


def view_texts(image):
    """The PNG and BMP views zv shows of an image."""
    if image[:8] == PNG:
        length, kind, width, height, depth, colour = struct.unpack_from(">I4sIIBB", image, 8)
        return "PNG", "{@%s,%d,'%s',%d,%d,%d,%s}" % (
            image[:8].hex(), length, zvfmt.printable(kind), width, height, depth,
            zvfmt.mapped(colour, COLOURS)), "absent"
    size, width, height, planes, bits, compression, image_size = struct.unpack_from("<IiiHHII", image)
    return "BMP", "absent", "{%d,%+d,%+d,%d,%d,%d,%d}" % (size, width, height, planes, bits,
                                                          compression, image_size)


def compare(zv, check, path):
    tag = os.path.basename(path)
    data = open(path, "rb").read()
    kind, count, entries = read_ico(data)
    shown = zv.members(INI, ["-d", "ico", path])
    check.equal(f"{tag} reserved", int(shown["reserved"], 0), struct.unpack_from("<H", data)[0])
    check.equal(f"{tag} type", shown["type"], "++ " + {1: "icon", 2: "cursor"}[kind])
    check.equal(f"{tag} count", int(shown["count"]), count)
    # The lines are cut at 500 characters, within the data: the numbers
    # come first.
    listed = [line.partition(" : ")[2][1:].split(",") for line in
              zv.run(INI, ["-v", "+", "-d", "ico", "-f", "entries", path]).splitlines()
              if line.startswith("[0x")]
    check.equal(f"{tag} entries", len(listed), count)
    for i, (e, image) in enumerate(entries):
        what = f"{tag} entry {i}"
        m = zv.members(INI, ["-d", "ico_entry", "-a", str(6 + 16 * i), path])
        check.equal(f"{what} start", m["start"], "( %s )" % zvfmt.hex_value(6 + 16 * i, 64))
        names = ["width", "height", "colours", "reserved", "planes", "bits per pixel", "size",
                 "offset"]
        for name, value in zip(names, e):
            check.equal(f"{what} {name}", int(m[name], 0), value)
        image_kind, png, bmp = view_texts(image)
        check.equal(what + " kind", m["kind"], image_kind)
        check.equal(what + " PNG", m["PNG"], png)
        check.equal(what + " BMP", m["BMP"], bmp)
        # The line of the data is cut at 500 characters.
        room = 500 - len("bits per pixel : ")
        check.equal(what + " data", m["data"], ("@" + image[:249].hex())[:room])
        check.equal(what + " in the list", listed[i][:8], [str(v) if n != "reserved" else "0x%02x" % v
                                                          for n, v in zip(names, e)])
    return entries


def compare_identify(identify, check, path, entries):
    """identify's format and size of each image."""
    tag = os.path.basename(path)
    out = subprocess.run([identify, path], capture_output=True, text=True, check=True).stdout
    lines = out.splitlines()
    check.equal(f"{tag} identify images", len(lines), len(entries))
    for i, (line, (e, image)) in enumerate(zip(lines, entries)):
        match = re.match(r"\S+?(?:\[(\d+)\])? (\w+) (\d+)x(\d+) \S+ (\d+)-bit", line)
        what = f"{tag} identify image {i}"
        check.true(what + ": " + line, match is not None)
        if not match:
            continue
        is_png = match.group(2) == "PNG"
        check.equal(what + " is a PNG", image[:8] == PNG, is_png)
        check.equal(what + " width", e[0] or 256, int(match.group(3)))
        check.equal(what + " height", e[1] or 256, int(match.group(4)))
        if is_png:
            check.equal(what + " bit depth", image[24], int(match.group(5)))


def png_image(width, height):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    rows = b"".join(b"\0" + bytes((x * 40 + y * 9) % 256 for x in range(width))
                    for y in range(height))
    return PNG + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0)) + \
        chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b"")


def python_cursor():
    """A cursor of two images: a greyscale PNG with its hot spot at (3, 5),
    and a 1-bit BMP of 8x8 with a palette of two and its mask."""
    png = png_image(12, 10)
    palette = bytes([0, 0, 0, 0, 255, 255, 255, 0])
    bmp = struct.pack("<IiiHHIIiiII", 40, 8, 16, 1, 1, 0, 64, 0, 0, 2, 0) + palette
    bmp += bytes([0x55, 0, 0, 0, 0xAA, 0, 0, 0] * 4) + bytes(32)
    first = 6 + 32
    entries = struct.pack("<BBBBHHII", 12, 10, 0, 0, 3, 5, len(png), first)
    entries += struct.pack("<BBBBHHII", 8, 8, 2, 0, 1, 1, len(bmp), first + len(png))
    return struct.pack("<HHH", 0, 2, 2) + entries + png + bmp


def main():
    zv = zvfmt.Zv(sys.argv[1], sys.argv[2])
    check = zvfmt.Check("ICO")
    tmp = zvfmt.scratch_dir()
    cursor = os.path.join(tmp, "made.cur")
    open(cursor, "wb").write(python_cursor())
    paths = [cursor]
    convert = zvfmt.need_tool("convert")
    if convert:
        picture = os.path.join(tmp, "a.png")
        subprocess.run([convert, "-size", "48x48", "gradient:red-blue", picture], check=True)
        for name, sizes in (("small.ico", "16,32"), ("large.ico", "256,16"), ("one.ico", "48")):
            path = os.path.join(tmp, name)
            subprocess.run([convert, picture, "-define", "icon:auto-resize=" + sizes, path],
                           check=True)
            paths.append(path)
    identify = zvfmt.need_tool("identify")
    for path in paths:
        entries = compare(zv, check, path)
        if identify:
            compare_identify(identify, check, path, entries)
    fields = [(4, 2, "little")] + [(6 + 16 * i + k, 4, "little") for i in range(2) for k in (8, 12)]
    zvfmt.check_cuts(zv, check, INI, ["-v", "+", "-d", "ico", "-f", "entries"], cursor, [6, 22],
                     "entry", lambda row: row.split(",")[:8])
    zvfmt.check_mutations(zv, check, INI, [["-d", "ico"], ["-v", "+", "-d", "ico", "-f", "entries"]],
                          cursor, fields)
    check.finish()


if __name__ == "__main__":
    main()
