#!/usr/bin/env python3
"""MBR: the boot record zv prints for disk images made here (by sfdisk when
the machine has it, and by python), compared with the entries python reads
with struct and, when present, with sfdisk --dump."""
import os
import random
import re
import struct
import subprocess
import sys

import zvfmt

INI = "examples/mbr.ini"
TYPES = {0x00: "empty", 0x01: "FAT12", 0x04: "FAT16 <32M", 0x05: "extended", 0x06: "FAT16",
         0x07: "NTFS/exFAT", 0x0B: "FAT32", 0x0C: "FAT32 LBA", 0x0E: "FAT16 LBA",
         0x0F: "extended LBA", 0x1B: "hidden FAT32", 0x82: "Linux swap", 0x83: "Linux",
         0x85: "Linux extended", 0x8E: "Linux LVM", 0xA5: "FreeBSD", 0xA6: "OpenBSD",
         0xA9: "NetBSD", 0xEE: "GPT protective", 0xEF: "EFI system", 0xFD: "Linux RAID"}


def chs_text(raw):
    head, sector, cylinder = raw
    return "{%d,%d,%d}" % (head, sector & 0x3F, (sector & 0xC0) << 2 | cylinder)


def compare(zv, check, path):
    tag = os.path.basename(path)
    data = open(path, "rb").read(512)
    shown = zv.members(INI, ["-d", "mbr", path])
    check.equal(f"{tag} disk signature", int(shown["disk signature"], 0),
                struct.unpack_from("<I", data, 0x1B8)[0])
    check.equal(f"{tag} reserved", int(shown["reserved"], 0), struct.unpack_from("<H", data, 0x1BC)[0])
    for i in range(4):
        raw = data[0x1BE + 16 * i:0x1CE + 16 * i]
        status, kind = raw[0], raw[4]
        first, count = struct.unpack_from("<II", raw, 8)
        status_text = {0: "inactive", 0x80: "active"}.get(status, "0x%x" % status)
        want = "{%s,%s,%s,%s,%d,%d}" % (status_text, chs_text(raw[1:4]),
                                        zvfmt.mapped(kind, TYPES), chs_text(raw[5:8]), first, count)
        check.equal(f"{tag} partition {i + 1}", shown[f"partition {i + 1}"], want)
    check.equal(f"{tag} boot signature", shown["boot signature"],
                ("++ " if data[510:512] == b"\x55\xaa" else "-- ") + "0x" + data[510:512].hex())


def sfdisk_entries(sfdisk, path):
    """start, size and type of each partition, as sfdisk --dump reads them."""
    out = subprocess.run([sfdisk, "--dump", path], capture_output=True, text=True, check=True).stdout
    entries = []
    for line in out.splitlines():
        match = re.search(r"start=\s*(\d+), size=\s*(\d+), type=(\w+)", line)
        if match:
            entries.append((int(match.group(1)), int(match.group(2)), int(match.group(3), 16)))
    return entries


def entry(status, kind, first, count, rng):
    chs = lambda: bytes([rng.randrange(256), rng.randrange(1, 64) | rng.randrange(4) << 6,
                         rng.randrange(256)])
    return bytes([status]) + chs() + bytes([kind]) + chs() + struct.pack("<II", first, count)


def main():
    zv = zvfmt.Zv(sys.argv[1], sys.argv[2])
    check = zvfmt.Check("MBR")
    tmp = zvfmt.scratch_dir()
    paths = []
    made = os.path.join(tmp, "made.img")
    subprocess.run([sys.executable, os.path.join(zv.src, "examples/data/make_mbr.py"), made],
                   check=True)
    paths.append(made)
    rng = random.Random(16)
    for n in range(3):
        kinds = rng.sample(sorted(TYPES) + [0x42, 0xDA], 4)
        mbr = bytearray(rng.randbytes(440)) + struct.pack("<IH", rng.getrandbits(32), 0)
        for kind in kinds:
            mbr += entry(rng.choice([0, 0x80]), kind, rng.getrandbits(32), rng.getrandbits(32), rng)
        mbr += b"\x55\xaa" if n < 2 else b"\0\0"
        path = os.path.join(tmp, f"random{n}.img")
        open(path, "wb").write(mbr)
        paths.append(path)
    sfdisk = zvfmt.need_tool("sfdisk")
    if sfdisk:
        image = os.path.join(tmp, "sfdisk.img")
        with open(image, "wb") as f:
            f.truncate(64 * 1024 * 1024)
        script = "label: dos\nlabel-id: 0x0badcafe\n,8MiB,83,*\n,16MiB,82\n,,0c\n"
        subprocess.run([sfdisk, "-q", image], input=script, text=True, check=True)
        paths.append(image)
        shown = zv.members(INI, ["-d", "mbr", image])
        for i, (start, size, kind) in enumerate(sfdisk_entries(sfdisk, image)):
            values = shown[f"partition {i + 1}"].strip("{}").split(",")
            check.equal(f"sfdisk partition {i + 1} start", int(values[-2]), start)
            check.equal(f"sfdisk partition {i + 1} size", int(values[-1]), size)
            shown_type = shown[f"partition {i + 1}"].split("},")[1].split(",{")[0]
            check.equal(f"sfdisk partition {i + 1} type", shown_type, zvfmt.mapped(kind, TYPES))
    for path in paths:
        compare(zv, check, path)
    check.finish()


if __name__ == "__main__":
    main()
