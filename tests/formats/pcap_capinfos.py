#!/usr/bin/env python3
"""pcap: the global header and the packet records zv prints for captures
written here by python in both byte orders and both time resolutions,
compared with what capinfos reads (the packet count, sizes, times, link
type and resolution) and, packet by packet, with python's struct."""
import calendar
import os
import random
import re
import struct
import subprocess
import sys
import time

import zvfmt

INI = "examples/pcap.ini"
MAGIC = {0xA1B2C3D4: "microseconds", 0xA1B23C4D: "nanoseconds"}


def write_capture(path, order, magic, link, packets, snaplen=65535, zone=0, tail=b""):
    with open(path, "wb") as f:
        f.write(struct.pack(order + "IHHiIII", magic, 2, 4, zone, 0, snaplen, link))
        for sec, frac, data, orig in packets:
            f.write(struct.pack(order + "IIII", sec, frac, len(data), orig) + data)
        f.write(tail)


def read_capture(path):
    """The header and the whole records, as struct reads them."""
    data = open(path, "rb").read()
    order = ">" if data[:4] in (b"\xa1\xb2\xc3\xd4", b"\xa1\xb2\x3c\x4d") else "<"
    header = struct.unpack_from(order + "IHHiIII", data, 0)
    records, at = [], 24
    while at + 16 <= len(data):
        sec, frac, incl, orig = struct.unpack_from(order + "IIII", data, at)
        records.append((sec, frac, incl, orig, data[at + 16:at + 16 + incl]))
        at += 16 + incl
    return header, records


def capinfos(tool, path):
    out = subprocess.run([tool, "-M", "-S", "-c", "-d", "-a", "-e", "-l", path],
                         capture_output=True, text=True, check=True).stdout
    out += subprocess.run([tool, "-E", "-t", path], capture_output=True, text=True,
                          check=True).stdout
    find = lambda pattern: re.search(pattern, out).group(1)
    return {"packets": int(find(r"Number of packets:\s+(\d+)")),
            "data size": int(find(r"Data size:\s+(\d+)")),
            "first": find(r"First packet time:\s+(\S+)"),
            "last": find(r"Last packet time:\s+(\S+)"),
            "snaplen": int(find(r"file hdr: (\d+)")),
            "link": find(r"File encapsulation:\s+(.+)"),
            "nanoseconds": "nanosecond" in find(r"File type:\s+(.+)")}


def hex_text(data):
    return "@" + data[:249].hex()


def compare(zv, check, tool, path, link_names):
    tag = os.path.basename(path)
    header, records = read_capture(path)
    shown = zv.members(INI, ["-d", "pcap_header", path])
    check.equal(f"{tag} magic", shown["magic"], zvfmt.mapped(header[0], MAGIC))
    for i, name in enumerate(["version major", "version minor", "time zone", "sigfigs",
                              "snapshot length"], 1):
        check.equal(f"{tag} {name}", int(shown[name]), header[i])
    check.equal(f"{tag} link type", shown["link type"], zvfmt.mapped(header[6], link_names))
    rows, end = zv.elements(INI, ["-d", "pcap", "-f", "packets", "-v", "+", path])
    check.equal(f"{tag} packets", len(rows), len(records))
    if not records:
        check.equal(f"{tag} no packets", end, "no elements")
    for i, (row, record) in enumerate(zip(rows, records)):
        what = f"{tag} packet {i}"
        sec, frac, incl, orig, data = record
        check.equal(what + " seconds", zv_seconds(row[0]), sec)
        check.equal(what + " numbers", [int(v) for v in row[1:4]], [frac, incl, orig])
        check.equal(what + " data", row[4], hex_text(data) + ("" if len(data) == incl else "???"))
    if tool and all(len(r[4]) == r[2] for r in records):
        info = capinfos(tool, path)
        nano = header[0] == 0xA1B23C4D
        check.equal(f"{tag} packets (capinfos)", len(rows), info["packets"])
        check.equal(f"{tag} data size", sum(int(r[3]) for r in rows), info["data size"])
        check.equal(f"{tag} resolution", shown["magic"],
                    "nanoseconds" if info["nanoseconds"] else "microseconds")
        check.equal(f"{tag} snapshot length (capinfos)", int(shown["snapshot length"]),
                    info["snaplen"])
        if header[6] in link_names:
            check.equal(f"{tag} link type (capinfos)", shown["link type"], info["link"])
        if rows:
            fraction = "%s.%09d" if nano else "%s.%06d"
            first = fraction % (zv_seconds(rows[0][0]), int(rows[0][1]))
            last = fraction % (zv_seconds(rows[-1][0]), int(rows[-1][1]))
            check.equal(f"{tag} first packet time", first, info["first"])
            check.equal(f"{tag} last packet time", last, info["last"])


def main():
    zv = zvfmt.Zv(sys.argv[1], sys.argv[2])
    check = zvfmt.Check("pcap")
    tmp = zvfmt.scratch_dir()
    tool = zvfmt.need_tool("capinfos")
    text = open(os.path.join(zv.src, INI)).read()
    body = text[text.index("map pcap_link {"):]
    link_names = {int(v): n for n, v in re.findall(r'"([^"]+)" (\d+)', body[:body.index("}")])}
    rng = random.Random(5)
    packets = [(1600000000 + i, rng.randrange(1000000), rng.randbytes(rng.randrange(14, 180)),
                0) for i in range(12)]
    packets = [(s, f, d, len(d) + (rng.randrange(50) if i % 3 == 0 else 0))
               for i, (s, f, d, _) in enumerate(packets)]
    nano = [(s, f * 1000 + 789, d, o) for s, f, d, o in packets[:5]]
    files = {
        "le-micro.pcap": ("<", 0xA1B2C3D4, 1, packets, 65535, 0, b""),
        "be-nano.pcap": (">", 0xA1B23C4D, 101, nano, 262144, -3600, b""),
        "le-nano.pcap": ("<", 0xA1B23C4D, 276, nano[:2], 96, 0, b""),
        "be-micro.pcap": (">", 0xA1B2C3D4, 104, packets[3:7], 65535, 7200, b""),
        "empty.pcap": ("<", 0xA1B2C3D4, 228, [], 65535, 0, b""),
        "cut.pcap": ("<", 0xA1B2C3D4, 1, packets[:3], 65535, 0,
                     struct.pack("<IIII", 1600000100, 0, 200, 200) + bytes(20)),
    }
    for name, args in files.items():
        path = os.path.join(tmp, name)
        write_capture(path, *args)
        compare(zv, check, tool, path, link_names)
    main_file = os.path.join(tmp, "le-micro.pcap")
    first = 24 + 16 + len(packets[0][2])
    fields = [(20, 4, "little"), (0, 4, "little"), (24 + 8, 4, "little"), (first + 8, 4, "little")]
    zvfmt.check_mutations(zv, check, INI, [["-d", "pcap"], ["-d", "pcap", "-f", "packets"]],
                          main_file, fields)
    check.finish()


def zv_seconds(shown):
    """The seconds since the epoch of a time zv shows (in UTC)."""
    return calendar.timegm(time.strptime(shown, "%a %b %d %H:%M:%S %Y"))


if __name__ == "__main__":
    main()
