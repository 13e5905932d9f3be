#!/usr/bin/env python3
"""JPEG: the segments zv prints for images made by ImageMagick's convert
(baseline with a comment, progressive, greyscale, without subsampling; and
with Exif and DRI segments put in here) and one written by hand, compared with the segment walk python
does with struct and with what identify -verbose says of the image."""
import os
import re
import struct
import subprocess
import sys

import zvfmt

INI = "examples/jpeg.ini"
NAMES = {0xFFC4: "DHT", 0xFFC8: "JPG", 0xFFCC: "DAC", 0xFFD8: "SOI", 0xFFD9: "EOI", 0xFFDA: "SOS",
         0xFFDB: "DQT", 0xFFDC: "DNL", 0xFFDD: "DRI", 0xFFDE: "DHP", 0xFFDF: "EXP", 0xFFFE: "COM",
         0xFF01: "TEM"}
NAMES.update({0xFFC0 + n: "SOF%d" % n for n in range(16) if n not in (4, 8, 12)})
NAMES.update({0xFFD0 + n: "RST%d" % n for n in range(8)})
NAMES.update({0xFFE0 + n: "APP%d" % n for n in range(16)})
UNITS = {0: "none", 1: "dots per inch", 2: "dots per cm"}
LINE = 500


def has_length(marker):
    return marker not in (0xFFD8, 0xFFD9, 0xFF01) and marker & 0xFFF8 != 0xFFD0


def is_frame(marker):
    return marker & 0xFFF0 == 0xFFC0 and marker not in (0xFFC4, 0xFFC8, 0xFFCC)


def walk(data):
    """(offset, marker, length, data) of the segments up to the first SOS,
    the SOS segment, and where the scan data ends (the first EOI after it)."""
    at, out = 0, []
    while at + 1 < len(data) and data[at] == 0xFF and data[at + 1] != 0xDA:
        marker = struct.unpack_from(">H", data, at)[0]
        if has_length(marker):
            length = struct.unpack_from(">H", data, at + 2)[0]
            out.append((at, marker, length, data[at + 4:at + 2 + length]))
            at += 2 + length
        else:
            out.append((at, marker, None, b""))
            at += 2
    length = struct.unpack_from(">H", data, at + 2)[0]
    scan = (at, 0xFFDA, length, data[at + 4:at + 2 + length])
    start = at + 2 + length
    end = data.find(b"\xff\xd9", start)
    return out, scan, start, end


def frame_text(body):
    precision, height, width, n = struct.unpack_from(">BHHB", body)
    components = ["{%d,%d,%d,%d}" % (body[6 + 3 * i], body[7 + 3 * i] >> 4, body[7 + 3 * i] & 15,
                                     body[8 + 3 * i]) for i in range(n)]
    return "{%d,%d,%d,%d,[%s]}" % (precision, height, width, n, ",".join(components))


def scan_text(body):
    n = body[0]
    components = ["{%d,%d,%d}" % (body[1 + 2 * i], body[2 + 2 * i] >> 4, body[2 + 2 * i] & 15)
                  for i in range(n)]
    rest = body[1 + 2 * n:]
    return "{%d,[%s],%d,%d,%d,%d}" % (n, ",".join(components), rest[0], rest[1], rest[2] >> 4,
                                      rest[2] & 15)


def quant_texts(body):
    out, at = [], 0
    while at < len(body):
        precision, table = body[at] >> 4, body[at] & 15
        if precision:
            values = struct.unpack_from(">64H", body, at + 1)
            at += 129
        else:
            values = body[at + 1:at + 65]
            at += 65
        out.append("{%d,%d,[%s]}" % (precision, table, ",".join(map(str, values))))
    return out


def huffman_texts(body):
    out, at = [], 0
    while at < len(body):
        counts = body[at + 1:at + 17]
        symbols = body[at + 17:at + 17 + sum(counts)]
        out.append("{%d,%d,[%s],@%s}" % (body[at] >> 4, body[at] & 15, ",".join(map(str, counts)),
                                         symbols[:249].hex()))
        at += 17 + sum(counts)
    return out


def element_values(zv, args):
    return [line.partition(" : ")[2] for line in zv.run(INI, args).splitlines()
            if line.startswith("[0x")]


def compare_segment(zv, check, path, what, segment):
    at, marker, length, body = segment
    m = zv.members(INI, ["-d", "jpeg_segment", "-a", str(at), path])
    check.equal(what + " marker", m["marker"], "++ " + zvfmt.mapped(marker, NAMES))
    check.equal(what + " length", m["length"], str(length) if length is not None else "absent")
    check.equal(what + " data", m["data"], ("@" + body[:249].hex())[:LINE - len("quantisation tables : ")])
    views = {"JFIF": "absent", "Exif": "absent", "quantisation tables": "absent",
             "Huffman tables": "absent", "frame": "absent", "scan": "absent",
             "restart interval": "absent", "comment": "absent"}
    deep = {}
    if marker == 0xFFE0 and body[:4] == b"JFIF":
        v = struct.unpack_from(">5sBBBHHBB", body)
        views["JFIF"] = '{"JFIF" z,%d,%d,%s,%d,%d,%d,%d}' % (v[1], v[2], zvfmt.mapped(v[3], UNITS),
                                                           v[4], v[5], v[6], v[7])
    if marker == 0xFFE1 and body[:4] == b"Exif":
        order = "<" if body[6:8] == b"II" else ">"
        magic, first = struct.unpack_from(order + "HI", body, 8)
        entries = struct.unpack_from(order + "H", body, 6 + first)[0]
        views["Exif"] = "{\"Exif\" z,{'%s',%d,%d,%d}}" % (body[6:8].decode(), magic, first, entries)
    if marker == 0xFFDB:
        deep["quantisation tables"] = quant_texts(body)
    if marker == 0xFFC4:
        deep["Huffman tables"] = huffman_texts(body)
    if is_frame(marker):
        deep["frame"] = [frame_text(body)]
    if marker == 0xFFDA:
        deep["scan"] = [scan_text(body)]
    if marker == 0xFFDD:
        views["restart interval"] = str(struct.unpack_from(">H", body)[0])
    if marker == 0xFFFE:
        views["comment"] = '"%s"' % zvfmt.printable(body[:498])
    for name, text in views.items():
        if name not in deep:
            check.equal(f"{what} {name}", m[name], text)
    for name, texts in deep.items():
        check.equal(f"{what} {name}", element_values(zv, ["-v", "++", "-d", "jpeg_segment", "-a",
                                                          str(at), "-f", name, path]),
                    [t[:LINE - len("[0x000] : ")] for t in texts])


def compare(zv, check, path):
    tag = os.path.basename(path)
    data = open(path, "rb").read()
    segments, scan, start, end = walk(data)
    listed = zv.run(INI, ["-v", "A", "-d", "jpeg", "-f", "segments", path]).splitlines()
    check.equal(f"{tag} segments", [int(line.split(" : ")[0], 16) for line in listed
                                    if line.startswith("0x")], [s[0] for s in segments])
    for i, segment in enumerate(segments):
        compare_segment(zv, check, path, f"{tag} segment {i}", segment)
    compare_segment(zv, check, path, f"{tag} scan header", scan)
    m = {}
    for line in zv.run(INI, ["-v", "A", "-d", "jpeg", path]).splitlines():
        address, _, rest = line.partition(" : ")
        name, _, value = rest.partition(" : ")
        m[name.rstrip()] = (int(address, 16), value)
    check.equal(f"{tag} scan data", m["scan data"],
                (start, ("@" + data[start:end][:249].hex())[:LINE - len("0x00000000 : scan header : ")]))
    check.equal(f"{tag} end", m["end"], (end, "++ EOI"))
    return segments, scan


def compare_identify(identify, check, path, segments, scan):
    tag = os.path.basename(path)
    out = subprocess.run([identify, "-verbose", path], capture_output=True, text=True,
                         check=True).stdout
    lines = {}
    for line in out.splitlines():
        name, sep, value = line.strip().partition(": ")
        if sep and name not in lines:
            lines[name] = value
    frame = next(s for s in segments if is_frame(s[1]))
    precision, height, width, n = struct.unpack_from(">BHHB", frame[3])
    check.equal(f"{tag} identify geometry", lines["Geometry"], "%dx%d+0+0" % (width, height))
    check.equal(f"{tag} identify interlace", lines["Interlace"],
                "JPEG" if frame[1] == 0xFFC2 else "None")
    check.equal(f"{tag} identify depth", lines["Depth"], "%d-bit" % precision)
    sampling = ",".join("%dx%d" % (frame[3][7 + 3 * i] >> 4, frame[3][7 + 3 * i] & 15)
                        for i in range(n))
    check.equal(f"{tag} identify sampling", lines["jpeg:sampling-factor"], sampling)
    check.equal(f"{tag} identify colorspace", lines["Colorspace"], "Gray" if n == 1 else "sRGB")
    for s in segments:
        if s[1] == 0xFFFE:
            check.equal(f"{tag} identify comment", lines["comment"], s[3].decode("latin-1"))
        if s[1] == 0xFFE0 and s[3][:4] == b"JFIF" and s[3][7]:
            units, x, y = struct.unpack_from(">BHH", s[3], 7)
            check.equal(f"{tag} identify resolution", lines["Resolution"], "%dx%d" % (x, y))
            check.equal(f"{tag} identify units", lines["Units"],
                        {1: "PixelsPerInch", 2: "PixelsPerCentimeter"}[units])


def with_exif(data, order):
    """The JPEG with an Exif segment after its first APP0: an IFD0 of two
    entries (Orientation and Make) in the byte order given; and a DRI
    segment of interval 0 (no restart markers)."""
    o = "<" if order == b"II" else ">"
    make = b"zv test\0"
    ifd = struct.pack(o + "H", 2) + struct.pack(o + "HHIHH", 0x112, 3, 1, 6, 0)
    ifd += struct.pack(o + "HHII", 0x10F, 2, len(make), 8 + 2 + 24 + 4) + struct.pack(o + "I", 0)
    tiff = order + struct.pack(o + "HI", 42, 8) + ifd + make
    app1 = b"Exif\0\0" + tiff
    segment = b"\xff\xe1" + struct.pack(">H", len(app1) + 2) + app1 + b"\xff\xdd\0\4\0\0"
    at = 2 + 2 + struct.unpack_from(">H", data, 4)[0]
    return data[:at] + segment + data[at:]


def python_jpeg():
    """A greyscale JPEG of two blocks written by hand: JFIF in dots per cm,
    a comment, an 8-bit and a 16-bit quantisation table, Huffman tables of
    one code each (every coefficient 0), DRI and a scan of one byte."""
    def segment(marker, body):
        return struct.pack(">HH", marker, len(body) + 2) + body
    j = b"\xff\xd8" + segment(0xFFE0, b"JFIF\0" + bytes([1, 2, 2]) + struct.pack(">HH", 300, 300) + b"\0\0")
    j += segment(0xFFFE, b"written by hand")
    j += segment(0xFFDB, bytes([0x00] + [1] * 64 + [0x11]) + struct.pack(">64H", *([2] * 64)))
    j += segment(0xFFC0, struct.pack(">BHHB", 8, 8, 16, 1) + bytes([1, 0x11, 0]))
    one_code = bytes([1] + [0] * 15 + [0])
    j += segment(0xFFC4, b"\x00" + one_code + b"\x10" + one_code)
    j += segment(0xFFDD, struct.pack(">H", 0))
    j += segment(0xFFDA, bytes([1, 1, 0x00, 0, 63, 0]))
    return j + b"\x0f\xff\xd9"


def main():
    zv = zvfmt.Zv(sys.argv[1], sys.argv[2])
    check = zvfmt.Check("JPEG")
    tmp = zvfmt.scratch_dir()
    hand = os.path.join(tmp, "hand.jpg")
    open(hand, "wb").write(python_jpeg())
    paths = [hand]
    convert = zvfmt.need_tool("convert")
    if convert:
        made = {"baseline.jpg": ["-size", "16x8", "gradient:red-blue", "-quality", "80", "-set",
                                 "comment", "made by convert", "-density", "72", "-units",
                                 "PixelsPerInch"],
                "progressive.jpg": ["-size", "24x16", "plasma:fractal", "-seed", "3", "-interlace",
                                    "JPEG"],
                "grey.jpg": ["-size", "9x7", "gradient:", "-colorspace", "Gray"],
                "sampled.jpg": ["-size", "32x16", "gradient:red-blue", "-sampling-factor", "1x1",
                                "-quality", "100"]}
        for name, args in made.items():
            path = os.path.join(tmp, name)
            subprocess.run([convert] + args + [path], check=True)
            paths.append(path)
        base = open(paths[0], "rb").read()
        for order in (b"II", b"MM"):
            path = os.path.join(tmp, "exif-%s.jpg" % order.decode())
            open(path, "wb").write(with_exif(base, order))
            paths.append(path)
    identify = zvfmt.need_tool("identify")
    for path in paths:
        segments, scan = compare(zv, check, path)
        if identify:
            compare_identify(identify, check, path, segments, scan)
    main_file = paths[-1]
    segments = walk(open(main_file, "rb").read())[0]
    fields = [(s[0] + 2, 2, "big") for s in segments if s[2] is not None] + \
             [(s[0] + 4 + 8 + 4, 4, "big") for s in segments if s[1] == 0xFFE1]
    zvfmt.check_cuts(zv, check, INI, ["-v", "++", "-d", "jpeg", "-f", "segments"], main_file,
                     [s[0] for s in segments])
    zvfmt.check_mutations(zv, check, INI, [["-d", "jpeg"], ["-v", "++", "-d", "jpeg", "-f",
                                                            "segments"]], main_file, fields)
    check.finish()


if __name__ == "__main__":
    main()
