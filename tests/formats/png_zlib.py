#!/usr/bin/env python3
"""PNG: the chunks zv prints for images made here (by python and by
ImageMagick's convert), compared with what pngcheck -v shows of them, with
the chunks python reads with struct and each CRC with zlib's."""
import os
import re
import struct
import subprocess
import sys
import zlib

import zvfmt

INI = "examples/png.ini"
COLOURS = {0: "greyscale", 2: "truecolour", 3: "indexed", 4: "greyscale+alpha",
           6: "truecolour+alpha"}
# pngcheck's names of the colour types, and the channels of each.
CHECK_COLOURS = {0: ("grayscale", 1), 2: ("RGB", 3), 3: ("palette", 1),
                 4: ("grayscale+alpha", 2), 6: ("RGB+alpha", 4)}
MONTHS = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def chunks(data):
    """(offset, length, type, data, crc) of each chunk, up to IEND."""
    at, out = 8, []
    while at + 12 <= len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        body = data[at + 8:at + 8 + length]
        crc = struct.unpack_from(">I", data, at + 8 + length)[0]
        out.append((at, length, kind, body, crc))
        at += 12 + length
        if kind == b"IEND":
            break
    return out, at


def values(text):
    """The top-level values of an instance text whose values may be arrays
    (zvfmt.split_instance splits at the commas inside brackets)."""
    parts, depth, start = [], 0, 0
    merged = zvfmt.split_instance(text)
    for i, part in enumerate(merged):
        depth += part.count("[") - part.count("]")
        if depth == 0:
            parts.append(",".join(merged[start:i + 1]))
            start = i + 1
    return parts + ([",".join(merged[start:])] if start < len(merged) else [])


def layout(kind, body, after):
    """The values zv shows for the data of the chunk types it lays out."""
    if kind == b"IHDR":
        w, h, depth, colour, comp, filt, interlace = struct.unpack(">IIBBBBB", body)
        return "{%d,%d,%d,%s,%d,%d,%s}" % (w, h, depth, zvfmt.mapped(colour, COLOURS), comp, filt,
                                           zvfmt.mapped(interlace, {0: "none", 1: "Adam7"}))
    if kind == b"PLTE":
        return "[%s]" % ",".join("{%d,%d,%d}" % tuple(body[i:i + 3])
                                 for i in range(0, len(body) - 2, 3))
    if kind == b"gAMA":
        return "{%d}" % struct.unpack(">I", body)
    if kind == b"pHYs":
        x, y, unit = struct.unpack(">IIB", body)
        return "{%d,%d,%s}" % (x, y, zvfmt.mapped(unit, {0: "unknown", 1: "metre"}))
    if kind == b"tIME":
        return "{%d,%d,%d,%d,%d,%d}" % struct.unpack(">HBBBBB", body)
    if kind == b"tEXt":
        keyword, _, text = body.partition(b"\0")
        return '{"%s" z,"%s"}' % (zvfmt.printable(keyword), zvfmt.printable(text))
    if kind == b"IEND":
        return "{%d}" % after
    return None


def pngcheck_chunks(pngcheck, path):
    """What pngcheck -v -t -p says of each chunk: its offset, type, length and
    the lines of detail below it; and the CRC errors it found."""
    result = subprocess.run([pngcheck, "-v", "-t", "-p", path], capture_output=True, text=True)
    found, crcs = [], {}
    for line in result.stdout.splitlines():
        match = re.match(r"  chunk (\S{4}) at offset 0x([0-9a-f]+), length (\d+)(.*)", line)
        if match:
            found.append([int(match.group(2), 16), match.group(1), int(match.group(3)),
                          match.group(4), []])
        elif line.startswith("    ") and found:
            found[-1][4].append(line.strip())
        match = re.search(r"CRC error in chunk (\S{4}) \(computed ([0-9a-f]+), expected ([0-9a-f]+)\)",
                          line)
        if match:
            crcs[len(found) - 1] = int(match.group(3), 16)
    return found, crcs, "No errors detected" in result.stdout


def compare_pngcheck(check, tag, found, crcs, clean, rows, want):
    """The fields pngcheck shows, against zv's rows."""
    if clean:
        check.equal(f"{tag} pngcheck chunks", len(rows), len(found))
    else:
        check.true(f"{tag} pngcheck lists {len(found)} chunks of {len(rows)}", len(found) <= len(rows))
    for i, (row, seen) in enumerate(zip(rows, found)):
        offset, kind, length, rest, details = seen
        what = f"{tag} pngcheck chunk {i}"
        check.equal(what + " offset", want[i][0] + 4, offset)
        check.equal(what + " type", row[1], "'%s'" % kind)
        check.equal(what + " length", int(row[0]), length)
        if i in crcs:
            check.equal(what + " stored crc", int(row[-1], 0), crcs[i])
        view = row[3] if len(row) > 4 else ""
        values = zvfmt.split_instance(view) if view.startswith("{") else []
        if kind == "IHDR":
            w, h, depth, colour, _, _, interlace = values
            name, channels = next((n, c) for k, (n, c) in CHECK_COLOURS.items()
                                  if COLOURS[k] == colour)
            check.equal(what + " IHDR", details[0], "%s x %s image, %d-bit %s, %s" % (
                w, h, int(depth) * channels, name,
                "interlaced" if interlace == "Adam7" else "non-interlaced"))
        elif kind == "gAMA":
            check.equal(what + " gAMA", "%.5f" % (int(values[0]) / 100000),
                        "%.5f" % float(rest.lstrip(": ")))
        elif kind == "PLTE":
            entries = re.findall(r"\{(\d+),(\d+),(\d+)\}", row[3])
            check.equal(what + " PLTE count", "%d palette entries" % len(entries), rest.lstrip(": "))
            listed = [tuple(re.match(r"\d+:\s+\(\s*(\d+),\s*(\d+),\s*(\d+)\)", d).groups())
                      for d in details]
            check.equal(what + " PLTE entries", entries, listed)
        elif kind == "pHYs":
            x, y, unit = values
            units = "pixels/meter" if unit == "metre" else "pixels/unit"
            check.true(what + " pHYs %s" % rest, rest.startswith(": %sx%s %s" % (x, y, units)))
        elif kind == "tIME":
            year, month, day, hour, minute, second = map(int, values)
            check.equal(what + " tIME", rest.lstrip(": ").strip(), "%d %s %d %02d:%02d:%02d UTC" % (
                day, MONTHS[month - 1], year, hour, minute, second))
        elif kind == "tEXt":
            keyword, text = zvfmt.quoted(values[0])[0], zvfmt.quoted(values[1])[0]
            check.equal(what + " tEXt keyword", ", keyword: " + keyword, rest)
            check.equal(what + " tEXt text", text, details[0] if details else "")


def compare(zv, check, path, pngcheck):
    tag = os.path.basename(path)
    data = open(path, "rb").read()
    want, end = chunks(data)
    first = zv.members(INI, ["-d", "png", path])
    check.equal(f"{tag} signature", first["signature"], "++ @" + data[:8].hex())
    rows = [values("{%s}" % ",".join(r)) for r in
            zv.elements(INI, ["-v", "++", "-d", "png", "-f", "chunks", path])[0]]
    linked = [values("{%s}" % ",".join(r)) for r in
              zv.elements(INI, ["-v", "++", "-d", "png_chunk", "-a", "8", "-f", "next", path])[0]]
    check.equal(f"{tag} chunks", len(rows), len(want))
    check.equal(f"{tag} linked chunks", linked, rows)
    for i, (row, (_, length, kind, body, crc)) in enumerate(zip(rows, want)):
        what = f"{tag} chunk {i}"
        check.equal(what + " length", int(row[0]), length)
        check.equal(what + " type", row[1], "'%s'" % zvfmt.printable(kind))
        check.equal(what + " data", row[2], "@" + body[:249].hex())
        check.equal(what + " crc", int(row[-1], 0), crc)
        if zlib.crc32(kind + body) == crc:
            check.equal(what + " crc is zlib's", int(row[-1], 0), zlib.crc32(kind + body))
        check.equal(what + " view", row[3] if len(row) > 4 else None,
                    layout(kind, body, len(data) - end))
    if pngcheck:
        found, crcs, clean = pngcheck_chunks(pngcheck, path)
        compare_pngcheck(check, tag, found, crcs, clean, rows, want)


def python_files(tmp):
    """Images written here: 16-bit greyscale with alpha over three IDAT
    chunks; an indexed one with PLTE, tEXt, pHYs, tIME and data after IEND;
    the same with a wrong CRC."""
    paths = []
    passes = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
              (0, 1, 1, 2)]
    rows = b""
    for x0, y0, dx, dy in passes:
        for y in range(y0, 4, dy):
            line = b"".join(struct.pack(">HH", 1000 * x + y, 65535 - x) for x in range(x0, 4, dx))
            rows += b"\0" + line if line else b""
    packed = zlib.compress(rows, 9)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 4, 4, 16, 4, 0, 0, 1))
    png += chunk(b"pHYs", struct.pack(">IIB", 1, 2, 0))
    png += chunk(b"gAMA", struct.pack(">I", 45455))
    for part in (packed[:5], packed[5:9], packed[9:]):
        png += chunk(b"IDAT", part)
    png += chunk(b"tIME", struct.pack(">HBBBBB", 1999, 12, 31, 23, 59, 59))
    png += chunk(b"IEND", b"")
    paths.append((os.path.join(tmp, "grey.png"), png))
    pixels = b"".join(b"\0" + bytes((x + y) % 5 for x in range(6)) for y in range(3))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 6, 3, 8, 3, 0, 0, 0))
    png += chunk(b"PLTE", bytes([0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255, 200, 100, 50]))
    png += chunk(b"tEXt", b"Title\0five colours")
    png += chunk(b"tEXt", b"Author\0")
    png += chunk(b"pHYs", struct.pack(">IIB", 3780, 3780, 1))
    png += chunk(b"tIME", struct.pack(">HBBBBB", 2024, 2, 29, 12, 0, 7))
    png += chunk(b"IDAT", zlib.compress(pixels, 9))
    png += chunk(b"IEND", b"")
    paths.append((os.path.join(tmp, "indexed.png"), png + b"trailing"))
    bad = bytearray(png)
    at = png.index(b"tEXtTitle") + 4 + len(b"Title\0five colours")
    bad[at:at + 4] = b"\x12\x34\x56\x78"
    paths.append((os.path.join(tmp, "badcrc.png"), bytes(bad)))
    for path, data in paths:
        open(path, "wb").write(data)
    return [path for path, _ in paths]


def convert_files(convert, tmp):
    """Images made by ImageMagick, without its time and date chunks."""
    plain = ["-define", "png:exclude-chunks=date,time"]
    made = {"pal.png": ["-size", "5x3", "gradient:red-blue", "-colors", "4", "-set", "comment",
                        "hello world", "-density", "300"] + plain + ["PNG8:%s"],
            "rgb16.png": ["-size", "3x3", "gradient:white-black", "-depth", "16", "-units",
                          "PixelsPerCentimeter", "-density", "20"] + plain + ["PNG48:%s"],
            "rgba.png": ["-size", "7x2", "xc:rgba(10,20,30,0.5)", "-interlace", "PNG"] + plain
                        + ["PNG32:%s"],
            "grey.png": ["-size", "3x2", "gradient:", "-colorspace", "Gray"] + plain + ["%s"]}
    paths = []
    for name, args in made.items():
        path = os.path.join(tmp, "convert-" + name)
        subprocess.run([convert] + [a.replace("%s", path) for a in args], check=True)
        paths.append(path)
    return paths


def main():
    zv = zvfmt.Zv(sys.argv[1], sys.argv[2])
    check = zvfmt.Check("PNG")
    tmp = zvfmt.scratch_dir()
    tiny = os.path.join(tmp, "tiny.png")
    subprocess.run([sys.executable, os.path.join(zv.src, "examples/data/make_png.py"), tiny],
                   check=True)
    paths = [tiny] + python_files(tmp)
    convert = zvfmt.need_tool("convert")
    if convert:
        paths += convert_files(convert, tmp)
    pngcheck = zvfmt.need_tool("pngcheck")
    for path in paths:
        compare(zv, check, path, pngcheck)
    main_file = os.path.join(tmp, "indexed.png")
    fields = [(at + d, 4, "big") for at, _, _, _, _ in chunks(open(main_file, "rb").read())[0]
              for d in (0, 4)]
    zvfmt.check_cuts(zv, check, INI, ["-v", "++", "-d", "png", "-f", "chunks"], main_file,
                     [at for at, _, _, _, _ in chunks(open(main_file, "rb").read())[0]])
    zvfmt.check_mutations(zv, check, INI, [["-d", "png"], ["-v", "++", "-d", "png", "-f", "chunks"],
                                           ["-d", "png_chunk", "-a", "8", "-f", "next"]],
                          main_file, fields)
    check.finish()


if __name__ == "__main__":
    main()
