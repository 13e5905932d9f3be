#!/usr/bin/env python3
"""Writes a 2x1 truecolour PNG to the file named on the command line, with
IHDR, pHYs, tIME, tEXt, IDAT and IEND chunks. The image data is a stored
(uncompressed) deflate block, so the bytes do not depend on the zlib version."""
import struct
import sys
import zlib


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


pixels = b"\0\xff\0\0\0\0\xff"  # filter 0, then a red and a blue pixel
idat = b"\x78\x01\x01" + struct.pack("<HH", len(pixels), len(pixels) ^ 0xFFFF) + pixels
idat += struct.pack(">I", zlib.adler32(pixels))
png = b"\x89PNG\r\n\x1a\n"
png += chunk(b"IHDR", struct.pack(">IIBBBBB", 2, 1, 8, 2, 0, 0, 0))
png += chunk(b"pHYs", struct.pack(">IIB", 2835, 2835, 1))
png += chunk(b"tIME", struct.pack(">HBBBBB", 2020, 1, 2, 3, 4, 5))
png += chunk(b"tEXt", b"Title\0zv")
png += chunk(b"IDAT", idat)
png += chunk(b"IEND", b"")
with open(sys.argv[1], "wb") as f:
    f.write(png)
