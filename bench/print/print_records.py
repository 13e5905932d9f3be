#!/usr/bin/env python3
"""Prints the lines `zv -p -v + -f recs` prints for the benchmark's records,
with struct: the reference a user might write instead of zv."""
import struct
import sys

RECORD = struct.Struct("<IIII")


def main():
    with open(sys.argv[1], "rb") as f:
        data = f.read()
    out = []
    for i in range(len(data) // RECORD.size):
        ident, size, offset, count = RECORD.unpack_from(data, i * RECORD.size)
        end = (offset + size) & 0xFFFFFFFFFFFFFFFF
        out.append(f"[0x{i:03x}] : {{0x{ident:08x},{size},0x{offset:08x},{count},0x{end:016x}}}\n")
    sys.stdout.write("".join(out))


if __name__ == "__main__":
    main()
