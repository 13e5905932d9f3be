#!/usr/bin/env python3
"""BMP: the headers, palette and pixel data zv prints for bitmaps made by
ImageMagick's convert (core, V3 and V5 headers, RLE) and by python (masks
after a 40-byte header, rows from the top down), compared with identify
-verbose and, for the fields identify does not show, with python's struct."""
import os
import re
import struct
import subprocess
import sys

import zvfmt

INI = "examples/bmp.ini"
COMPRESSION = {0: "RGB", 1: "RLE8", 2: "RLE4", 3: "BITFIELDS", 4: "JPEG", 5: "PNG",
               6: "ALPHABITFIELDS", 11: "CMYK", 12: "CMYKRLE8", 13: "CMYKRLE4"}
SPACES = {0: "calibrated RGB", 0x73524742: "sRGB", 0x57696E20: "Windows",
          0x4C494E4B: "linked profile", 0x4D424544: "embedded profile"}
INTENTS = {1: "business", 2: "graphics", 4: "images", 8: "absolute colorimetric"}
# identify's names of the header kinds and compressions.
FORMATS = {12: "BMP2", 40: "BMP3", 108: "BMP", 124: "BMP"}
IDENTIFY_COMPRESSION = {0: "None", 1: "RLE", 2: "RLE"}


def signed(value):
    return "%+d" % value


def read_bmp(data):
    """The fields of a BMP as zv lays them out, read with struct."""
    f = {"type": data[:2], "header size": struct.unpack_from("<I", data, 14)[0]}
    f["file size"], f["reserved 1"], f["reserved 2"], f["offset"] = struct.unpack_from("<IHHI", data, 2)
    size = f["header size"]
    at = 18
    if size == 12:
        f["core"] = struct.unpack_from("<HHHH", data, at)
        width, height, bits = f["core"][0], f["core"][1], f["core"][3]
        colours = 1 << bits if bits <= 8 else 0
        f["palette"] = [tuple(data[26 + 3 * i:29 + 3 * i]) for i in range(colours)]
    else:
        f["info"] = struct.unpack_from("<iiHHIIiiII", data, at)
        width, height, bits, compression = f["info"][0], abs(f["info"][1]), f["info"][3], f["info"][4]
        after = size == 40 and compression in (3, 6)
        if size >= 52 or after:
            f["masks"] = struct.unpack_from("<III", data, 54)
        if size >= 56 or (size == 40 and compression == 6):
            f["alpha"] = struct.unpack_from("<I", data, 66)[0]
        if size >= 108:
            f["v4"] = struct.unpack_from("<I9IIII", data, 70)
        if size >= 124:
            f["v5"] = struct.unpack_from("<IIII", data, 122)
        colours = f["info"][8] or (1 << bits if bits <= 8 else 0)
        start = 14 + size + (12 if after and compression == 3 else 16 if after else 0)
        f["palette"] = [tuple(data[start + 4 * i:start + 4 * i + 4]) for i in range(colours)]
    image = f["info"][5] if "info" in f and f["info"][5] else (bits * width + 31) // 32 * 4 * height
    f["pixels"] = data[f["offset"]:f["offset"] + image]
    return f


def compare(zv, check, path):
    tag = os.path.basename(path)
    data = open(path, "rb").read()
    f = read_bmp(data)
    shown = zv.members(INI, ["-d", "bmp", path])
    check.equal(f"{tag} type", shown["type"], "++ 'BM'")
    for name in ("file size", "header size"):
        check.equal(f"{tag} {name}", int(shown[name]), f[name])
    check.equal(f"{tag} pixel data offset", int(shown["pixel data offset"]), f["offset"])
    for name in ("reserved 1", "reserved 2"):
        check.equal(f"{tag} {name}", int(shown[name], 0), f[name])
    core = "{%d,%d,%d,%d}" % f["core"] if "core" in f else "absent"
    check.equal(f"{tag} core header", shown["core header"], core)
    if "info" in f:
        i = f["info"]
        info = "{%s,%s,%d,%d,%s,%d,%s,%s,%d,%d}" % (
            signed(i[0]), signed(i[1]), i[2], i[3], zvfmt.mapped(i[4], COMPRESSION), i[5],
            signed(i[6]), signed(i[7]), i[8], i[9])
    else:
        info = "absent"
    check.equal(f"{tag} info header", shown["info header"], info)
    masks = "{%s}" % ",".join(zvfmt.hex_value(m, 32) for m in f["masks"]) if "masks" in f else "absent"
    check.equal(f"{tag} colour masks", shown["colour masks"], masks)
    check.equal(f"{tag} alpha mask", shown["alpha mask"],
                zvfmt.hex_value(f["alpha"], 32) if "alpha" in f else "absent")
    if "v4" in f:
        v = f["v4"]
        xyz = ["{%s}" % ",".join(zvfmt.hex_value(n, 32) for n in v[1 + 3 * k:4 + 3 * k])
               for k in range(3)]
        v4 = "{%s,%s,%s}" % (zvfmt.mapped(v[0], SPACES), ",".join(xyz),
                             ",".join(zvfmt.hex_value(n, 32) for n in v[10:13]))
    else:
        v4 = "absent"
    check.equal(f"{tag} V4", shown["V4"], v4)
    v5 = ("{%s,%d,%d,%s}" % (zvfmt.mapped(f["v5"][0], INTENTS), f["v5"][1], f["v5"][2],
                             zvfmt.hex_value(f["v5"][3], 32))) if "v5" in f else "absent"
    check.equal(f"{tag} V5", shown["V5"], v5)
    # A members line is cut at 500 characters: the entries are compared one
    # by one in the list of the palette's elements.
    used, empty = ("core palette", "palette") if "core" in f else ("palette", "core palette")
    check.equal(f"{tag} {empty}", shown[empty], "[]")
    entries = [[str(n) for n in e] for e in f["palette"]]
    shown_entries, _ = zv.elements(INI, ["-v", "+", "-d", "bmp", "-f", used, path])
    check.equal(f"{tag} {used}", shown_entries, entries)
    check.equal(f"{tag} pixels", shown["pixels"], "@" + f["pixels"][:249].hex())
    return f, shown_entries


def compare_identify(identify, check, path, f, shown_entries):
    tag = os.path.basename(path)
    out = subprocess.run([identify, "-verbose", path], capture_output=True, text=True,
                         check=True).stdout
    lines = dict(line.strip().split(": ", 1) for line in out.splitlines()
                 if re.match(r"  [A-Z][a-z ]+: ", line))
    size = f["header size"]
    if size in FORMATS:
        check.equal(f"{tag} identify format", lines["Format"].split()[0], FORMATS[size])
    width, height = (f["core"][0], f["core"][1]) if "core" in f else (f["info"][0], abs(f["info"][1]))
    check.equal(f"{tag} identify geometry", lines["Geometry"], "%dx%d+0+0" % (width, height))
    check.equal(f"{tag} identify file size", lines["Filesize"], "%dB" % f["file size"])
    if "info" in f and f["info"][4] in IDENTIFY_COMPRESSION:
        check.equal(f"{tag} identify compression", lines["Compression"],
                    IDENTIFY_COMPRESSION[f["info"][4]])
    if "info" in f and f["info"][6]:
        check.equal(f"{tag} identify resolution", lines["Resolution"],
                    "%gx%g" % (f["info"][6] / 100, f["info"][7] / 100))
    check.equal(f"{tag} identify colormap entries", int(lines.get("Colormap entries", 0)),
                len(f["palette"]))
    listed = re.findall(r"^    \d+: \(\s*(\d+),\s*(\d+),\s*(\d+)", out.split("Colormap:")[-1], re.M) \
        if "Colormap:" in out else []
    # zv shows blue, green, red; identify red, green, blue.
    check.equal(f"{tag} identify colormap", [(e[2], e[1], e[0]) for e in shown_entries], listed)


def python_files(tmp):
    """A 16-bit BITFIELDS image with its masks after a 40-byte header, and
    an 8-bit top-down one with a palette of 3 colours used."""
    out = []
    rows = struct.pack("<4H", 0xF800, 0x07E0, 0x001F, 0xFFFF)
    info = struct.pack("<IiiHHIIiiII", 40, 4, 1, 1, 16, 3, len(rows), 3780, 3780, 0, 0)
    masks = struct.pack("<III", 0xF800, 0x07E0, 0x001F)
    offset = 14 + len(info) + len(masks)
    head = b"BM" + struct.pack("<IHHI", offset + len(rows), 0, 0, offset)
    out.append(("fields.bmp", head + info + masks + rows))
    palette = bytes([0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0])
    rows = bytes([0, 1, 2, 0, 2, 1, 0, 0])
    info = struct.pack("<IiiHHIIiiII", 40, 3, -2, 1, 8, 0, 0, 2835, 1417, 3, 3)
    offset = 14 + len(info) + len(palette)
    head = b"BM" + struct.pack("<IHHI", offset + len(rows), 7, 9, offset)
    out.append(("topdown.bmp", head + info + palette + rows))
    paths = []
    for name, data in out:
        paths.append(os.path.join(tmp, name))
        open(paths[-1], "wb").write(data)
    return paths


def main():
    zv = zvfmt.Zv(sys.argv[1], sys.argv[2])
    check = zvfmt.Check("BMP")
    tmp = zvfmt.scratch_dir()
    paths = python_files(tmp)
    convert = zvfmt.need_tool("convert")
    if convert:
        made = {"core.bmp": ["-size", "5x3", "gradient:red-blue", "-colors", "4", "bmp2:%s"],
                "v3.bmp": ["-size", "5x3", "gradient:red-blue", "-density", "72", "-units",
                           "PixelsPerInch", "bmp3:%s"],
                "v3pal.bmp": ["-size", "5x3", "gradient:red-blue", "-colors", "4", "bmp3:%s"],
                "rle.bmp": ["-size", "6x2", "gradient:red-blue", "-colors", "4", "-compress", "RLE",
                            "bmp3:%s"],
                "v5.bmp": ["-size", "5x3", "gradient:red-blue", "bmp:%s"],
                "alpha.bmp": ["-size", "4x2", "xc:rgba(10,20,30,0.5)", "bmp:%s"],
                "565.bmp": ["-size", "3x2", "gradient:red-blue", "-define", "bmp:subtype=RGB565",
                            "bmp:%s"]}
        for name, args in made.items():
            path = os.path.join(tmp, name)
            subprocess.run([convert] + [a.replace("%s", path) for a in args], check=True)
            paths.append(path)
    identify = zvfmt.need_tool("identify")
    for path in paths:
        f, entries = compare(zv, check, path)
        if identify:
            compare_identify(identify, check, path, f, entries)
    main_file = paths[1]
    fields = [(2, 4, "little"), (10, 4, "little"), (14, 4, "little"), (18, 4, "little"),
              (22, 4, "little"), (28, 2, "little"), (30, 4, "little"), (34, 4, "little"),
              (46, 4, "little")]
    zvfmt.check_mutations(zv, check, INI, [["-d", "bmp"], ["-v", "+", "-d", "bmp", "-f", "palette"]],
                          main_file, fields)
    check.finish()


if __name__ == "__main__":
    main()
