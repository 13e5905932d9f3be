#!/usr/bin/env python3
"""Writes a 512-byte master boot record to the file named on the command
line: disk signature 0x12345678, an active Linux partition and a swap
partition that ends at cylinder 300 (so its CHS address uses the cylinder's
high bits), two empty entries and the boot signature."""
import struct
import sys


def chs(cylinder, head, sector):
    return bytes([head, sector | (cylinder >> 8) << 6, cylinder & 0xFF])


def entry(status, first, kind, last, lba, count):
    return bytes([status]) + chs(*first) + bytes([kind]) + chs(*last) + struct.pack("<II", lba, count)


mbr = bytearray(440)
mbr += struct.pack("<IH", 0x12345678, 0)
mbr += entry(0x80, (0, 32, 33), 0x83, (0, 97, 32), 2048, 4096)
mbr += entry(0x00, (0, 97, 33), 0x82, (300, 254, 63), 6144, 4829421)
mbr += bytes(32) + b"\x55\xaa"
with open(sys.argv[1], "wb") as f:
    f.write(mbr)
