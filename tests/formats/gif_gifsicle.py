#!/usr/bin/env python3
"""GIF: the screen, colour tables and blocks zv prints for images made by
gifsicle, ImageMagick's convert and python, compared with the blocks python
walks with struct and with what gifsicle --info --extension-info shows."""
import os
import re
import struct
import subprocess
import sys

import zvfmt

INI = "examples/gif.ini"
INTRODUCERS = {0x21: "extension", 0x2C: "image", 0x3B: "trailer"}
LABELS = {0x01: "plain text", 0xF9: "graphic control", 0xFE: "comment", 0xFF: "application"}
DISPOSALS = {0: "none", 1: "keep", 2: "background", 3: "previous"}
# gifsicle's names of the disposal methods.
GIFSICLE_DISPOSALS = {1: "asis", 2: "background", 3: "previous"}
LINE = 500


def colours(data, at, flags):
    n = 2 << (flags & 7) if flags & 0x80 else 0
    return [tuple(data[at + 3 * i:at + 3 * i + 3]) for i in range(n)], at + 3 * n


def walk(data):
    """The screen and the blocks of a GIF, as zv lays them out."""
    width, height, flags, background, aspect = struct.unpack_from("<HHBBB", data, 6)
    table, at = colours(data, 13, flags)
    screen = {"width": width, "height": height, "flags": flags, "background": background,
              "aspect": aspect, "table": table}
    blocks = []
    while at < len(data) and data[at] in (0x21, 0x2C):
        b = {"at": at, "introducer": data[at]}
        p = at + 1
        if b["introducer"] == 0x21:
            b["label"] = data[p]
            p += 1
            if b["label"] == 0xF9:
                b["gce"] = struct.unpack_from("<BBHB", data, p)
                p += 5
            elif b["label"] == 0xFF:
                b["app"] = (data[p], data[p + 1:p + 9], data[p + 9:p + 12])
                p += 12
                if b["app"][1] in (b"NETSCAPE", b"ANIMEXTS") and data[p:p + 2] == b"\3\1":
                    b["loop"] = struct.unpack_from("<BBH", data, p)
                    p += 4
            elif b["label"] == 0x01:
                b["text"] = struct.unpack_from("<BHHHHBBBB", data, p)
                p += 13
        else:
            b["image"] = struct.unpack_from("<HHHHB", data, p)
            b["table"], p = colours(data, p + 9, b["image"][4])
            b["code size"] = data[p]
            p += 1
        b["data at"] = p
        b["sub"] = []
        while p < len(data) and data[p]:
            b["sub"].append(data[p + 1:p + 1 + data[p]])
            p += 1 + data[p]
        b["terminator"] = data[p]
        blocks.append(b)
        at = p + 1
    return screen, blocks, at


def members(zv, args):
    """Each member's value and the room a line of 500 characters leaves it."""
    out = {}
    for line in zv.run(INI, args).splitlines():
        name, sep, value = line.partition(" : ")
        if sep:
            out[name.rstrip()] = (value, LINE - len(name) - 3)
    return out


def elements(zv, args):
    out = []
    for line in zv.run(INI, args).splitlines():
        if line.startswith("[0x"):
            out.append(line)
    return out


def equal_cut(check, what, shown, expected):
    """A member's value against the expected text, cut as zv cuts its line."""
    check.equal(what, shown[0], expected[:shown[1]])


def table_text(table):
    return "[%s]" % ",".join("{%d,%d,%d}" % c for c in table)


def sub_block_lines(sub, text):
    lines = []
    for i, part in enumerate(sub):
        shown = '"%s"' % zvfmt.printable(part[:498]) if text else "@" + part[:249].hex()
        lines.append(("[0x%03x] : {%d,%s}" % (i, len(part), shown))[:LINE])
    return lines


def compare(zv, check, path):
    tag = os.path.basename(path)
    data = open(path, "rb").read()
    screen, blocks, end = walk(data)
    shown = members(zv, ["-d", "gif", path])
    check.equal(f"{tag} signature", shown["signature"][0], '++ "%s"' % data[:6].decode())
    for name, value in [("width", screen["width"]), ("height", screen["height"]),
                        ("global table", screen["flags"] >> 7),
                        ("colour resolution - 1", screen["flags"] >> 4 & 7),
                        ("sorted", screen["flags"] >> 3 & 1), ("table size", screen["flags"] & 7),
                        ("background colour", screen["background"]),
                        ("aspect ratio", screen["aspect"])]:
        check.equal(f"{tag} {name}", int(shown[name][0]), value)
    equal_cut(check, f"{tag} global colour table", shown["global colour table"],
              table_text(screen["table"]) if screen["flags"] & 0x80 else "absent")
    check.equal(f"{tag} trailer", shown["trailer"][0],
                "++ trailer" if data[end:end + 1] == b"\x3b" else "-- " + (
                    zvfmt.mapped(data[end], INTRODUCERS) if end < len(data) else "???"))
    listed = zv.run(INI, ["-v", "A", "-d", "gif", "-f", "blocks", path]).splitlines()
    check.equal(f"{tag} blocks", [int(line.split(" : ")[0], 16) for line in listed
                                  if line.startswith("0x")],
                [b["at"] for b in blocks])
    for i, b in enumerate(blocks):
        what = f"{tag} block {i}"
        at = ["-d", "gif_block", "-a", "%#x" % b["at"], path]
        m = members(zv, at)
        check.equal(what + " introducer", m["introducer"][0], INTRODUCERS[b["introducer"]])
        check.equal(what + " label", m["label"][0],
                    zvfmt.mapped(b["label"], LABELS) if "label" in b else "absent")
        gce = "absent"
        if "gce" in b:
            size, flags, delay, transparent = b["gce"]
            gce = "{%d,%s,%d,%d,%d,%d}" % (size, zvfmt.mapped(flags >> 2 & 7, DISPOSALS),
                                           flags >> 1 & 1, flags & 1, delay, transparent)
        check.equal(what + " graphic control", m["graphic control"][0], gce)
        app = '{%d,"%s","%s"}' % (b["app"][0], zvfmt.printable(b["app"][1]),
                                  zvfmt.printable(b["app"][2])) if "app" in b else "absent"
        check.equal(what + " application", m["application"][0], app)
        check.equal(what + " loop", m["loop"][0], "{%d,%d,%d}" % b["loop"] if "loop" in b else "absent")
        check.equal(what + " plain text", m["plain text"][0],
                    "{%s}" % ",".join(map(str, b["text"])) if "text" in b else "absent")
        image = "absent"
        if "image" in b:
            left, top, width, height, flags = b["image"]
            image = "{%d,%d,%d,%d,%d,%d,%d,%d}" % (left, top, width, height, flags >> 7,
                                                   flags >> 6 & 1, flags >> 5 & 1, flags & 7)
        check.equal(what + " image", m["image"][0], image)
        local = table_text(b["table"]) if "image" in b and b["image"][4] & 0x80 else "absent"
        equal_cut(check, what + " local colour table", m["local colour table"], local)
        check.equal(what + " LZW minimum code size", m["LZW minimum code size"][0],
                    str(b["code size"]) if "image" in b else "absent")
        comment = b.get("label") == 0xFE
        check.equal(what + " terminator", int(m["terminator"][0], 0), b["terminator"])
        for name, text in (("comment", True), ("sub-blocks", False)):
            want = sub_block_lines(b["sub"], text) if comment == text else []
            check.equal(f"{what} {name}", elements(zv, ["-v", "+", "-f", name] + at), want)
    return screen, blocks


def gifsicle_info(gifsicle, path):
    """gifsicle's lines, grouped: the screen, then each extension and image."""
    out = subprocess.run([gifsicle, "--info", "--extension-info", "--color-info", "--size-info",
                          path], capture_output=True, text=True, check=True).stdout
    groups = [[]]
    for line in out.splitlines()[1:]:
        if line.startswith("  + image") or line.startswith("  extension"):
            groups.append([])
        groups[-1].append(line.strip())
    return groups


def table_colours(lines):
    """The entries of a table as gifsicle lists them (in columns)."""
    found = [(int(n), tuple(int(c[i:i + 2], 16) for i in (0, 2, 4)))
             for line in lines if line.startswith("|") for n, c in re.findall(r"(\d+): #(\w{6})", line)]
    return [c for _, c in sorted(found)]


def compare_gifsicle(gifsicle, check, path, screen, blocks):
    tag = os.path.basename(path)
    groups = gifsicle_info(gifsicle, path)
    head = groups[0]
    check.equal(f"{tag} gifsicle screen", head[0], "logical screen %dx%d" % (screen["width"],
                                                                          screen["height"]))
    if screen["flags"] & 0x80:
        check.true(f"{tag} gifsicle global table", "global color table [%d]" % len(screen["table"])
                   in head)
        check.equal(f"{tag} gifsicle global colours", screen["table"], table_colours(head))
    check.true(f"{tag} gifsicle background", "background %d" % screen["background"] in head)
    loops = [b["loop"][2] for b in blocks if "loop" in b]
    if loops:
        check.true(f"{tag} gifsicle loop", ("loop forever" if loops[0] == 0 else
                                            "loop count %d" % loops[0]) in head)
    images = [g for g in groups if g[0].startswith("+ image")]
    others = [g for g in groups if g[0].startswith("extension")]
    n = 0
    gce, comment, extensions = None, [], []
    for b in blocks:
        label = b.get("label")
        if label == 0xF9:
            gce = b["gce"]
        elif label == 0xFE:
            comment.append(b"".join(b["sub"]))
        elif label in (0xFF, 0x01) and "loop" not in b:
            packets = b"".join(bytes([len(s)]) + s for s in b["sub"])
            if label == 0x01:
                packets = bytes([b["text"][0]]) + struct.pack("<HHHHBBBB", *b["text"][1:]) + packets
            extensions.append((label, b.get("app"), packets))
        elif "image" in b:
            what = f"{tag} gifsicle image {n}"
            g = images[n] if n < len(images) else [""]
            left, top, width, height, flags = b["image"]
            title = "+ image #%d %dx%d" % (n, width, height)
            if left or top:
                title += " at %d,%d" % (left, top)
            if flags & 0x40:
                title += " interlaced"
            if gce and gce[1] & 1:
                title += " transparent %d" % gce[3]
            check.equal(what, g[0], title)
            packed = 2 + sum(1 + len(s) for s in b["sub"])
            check.true(what + " compressed size", "compressed size %d" % packed in g)
            if flags & 0x80:
                check.true(what + " local table", "local color table [%d]" % len(b["table"]) in g)
                check.equal(what + " local colours", b["table"], table_colours(g))
            for text in comment:
                check.true(what + " comment", "comment " + text.decode("latin-1") in g)
            if gce and (gce[1] >> 2 & 7 or gce[2]):
                timing = []
                if gce[1] >> 2 & 7:
                    timing.append("disposal " + GIFSICLE_DISPOSALS.get(gce[1] >> 2 & 7, "?"))
                if gce[2]:
                    timing.append("delay %.2fs" % (gce[2] / 100))
                check.true(what + " " + " ".join(timing), " ".join(timing) in g)
            n += 1
            gce, comment = None, []
    check.equal(f"{tag} gifsicle images", n, len(images))
    check.equal(f"{tag} gifsicle extensions", len(extensions), len(others))
    for i, ((label, app, packets), g) in enumerate(zip(extensions, others)):
        what = f"{tag} gifsicle extension {i}"
        name = "app '%s'" % (app[1] + app[2]).decode("latin-1") if app else "0x%02x" % label
        check.true(what + " " + name, g[0].startswith("extension %d: %s" % (i, name)))
        dumped = bytes.fromhex("".join(line.split(": ", 1)[1].split("  ")[0].replace(" ", "")
                                       for line in g[1:] if re.match(r"[0-9a-f]{8}: ", line)))
        check.equal(what + " data", dumped, packets)


def sub_blocks(data, n=255):
    return b"".join(bytes([len(data[i:i + n])]) + data[i:i + n]
                    for i in range(0, len(data), n)) + b"\0"


def python_gif():
    """A GIF with a NETSCAPE loop, an unknown application extension over
    several sub-blocks, a long comment, a plain text extension, a graphic
    control with a transparent colour and an interlaced image with a local
    table."""
    g = b"GIF89a" + struct.pack("<HHBBB", 10, 8, 0xF1, 1, 49)
    g += bytes([0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 0, 255])
    g += b"\x21\xff\x0bNETSCAPE2.0\x03\x01\x05\x00\x00"
    g += b"\x21\xff\x0bXMP DataXMP" + sub_blocks(b"<x:xmpmeta/>" * 30)
    g += b"\x21\xfe" + sub_blocks(b"a comment over" + b" more" * 60)
    g += b"\x21\x01\x0c" + struct.pack("<HHHHBBBB", 1, 2, 8, 8, 4, 8, 1, 0) + sub_blocks(b"hello")
    g += b"\x21\xf9\x04" + struct.pack("<BHB", 2 << 2 | 1, 7, 3) + b"\0"
    g += b"\x2c" + struct.pack("<HHHHB", 2, 1, 4, 3, 0xC1) + bytes([9, 9, 9, 8, 8, 8, 7, 7, 7, 6, 6, 6])
    g += b"\x02" + sub_blocks(bytes([0x8C, 0x2D, 0x99, 0x87, 0x2A, 0x1C, 0xDC, 0x33, 0xA0, 0x02, 0x75,
                                     0xEC, 0x95, 0xFA, 0xA8, 0xDE, 0x60, 0x8C, 0x04, 0x91, 0x4C,
                                     0x01, 0x00]))
    return g + b"\x3b"


def main():
    zv = zvfmt.Zv(sys.argv[1], sys.argv[2])
    check = zvfmt.Check("GIF")
    tmp = zvfmt.scratch_dir()
    made = os.path.join(tmp, "made.gif")
    open(made, "wb").write(python_gif())
    paths = [made]
    convert = zvfmt.need_tool("convert")
    if convert:
        for name, args in {"comment.gif": ["-size", "4x3", "gradient:red-blue", "-colors", "4",
                                           "-set", "comment", "made here"],
                           "anim.gif": ["-delay", "20", "-loop", "0", "-size", "3x2", "xc:red",
                                        "xc:blue"],
                           "big.gif": ["-size", "64x48", "plasma:fractal", "-seed", "7"]}.items():
            path = os.path.join(tmp, name)
            subprocess.run([convert] + args + [path], check=True)
            paths.append(path)
    gifsicle = zvfmt.need_tool("gifsicle")
    if gifsicle and convert:
        path = os.path.join(tmp, "optimised.gif")
        subprocess.run([gifsicle, "-O2", "--comment", "hi there", "--loopcount=3", "-d", "50",
                        "--disposal", "previous", "-t", "1", os.path.join(tmp, "anim.gif"),
                        "-o", path], check=True)
        paths.append(path)
        path = os.path.join(tmp, "interlaced.gif")
        subprocess.run([gifsicle, "-i", "--crop", "1,1+3x2", os.path.join(tmp, "big.gif"), "-o",
                        path], check=True)
        paths.append(path)
    for path in paths:
        screen, blocks = compare(zv, check, path)
        if gifsicle:
            compare_gifsicle(gifsicle, check, path, screen, blocks)
    fields = [(10, 1, "little")] + [(b["at"] + k, 1, "little") for b in walk(python_gif())[1]
                                    for k in (0, 1, 2)] + [(b["data at"], 1, "little")
                                                           for b in walk(python_gif())[1]]
    zvfmt.check_cuts(zv, check, INI, ["-v", "++", "-d", "gif", "-f", "blocks"], made,
                     [b["at"] for b in walk(python_gif())[1]])
    zvfmt.check_mutations(zv, check, INI, [["-d", "gif"], ["-v", "++", "-d", "gif", "-f", "blocks"]],
                          made, fields)
    check.finish()


if __name__ == "__main__":
    main()
