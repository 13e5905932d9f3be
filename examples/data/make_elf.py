#!/usr/bin/env python3
"""Writes a tiny x86-64 ELF executable (it exits with status 0) to the file
named on the command line: the file header, two program headers, nine bytes
of code, the section-name table and three section headers, 408 bytes.
With a second argument "be" the same layout is written big-endian and
marked as PowerPC64 (its code bytes then mean nothing)."""
import struct
import sys

big = len(sys.argv) > 2 and sys.argv[2] == "be"
order = ">" if big else "<"
code = bytes.fromhex("b83c00000031ff0f05")  # mov eax, 60; xor edi, edi; syscall
names = b"\0.text\0.shstrtab\0"
ehdr = b"\x7fELF" + bytes([2, 2 if big else 1, 1, 0, 0]) + bytes(7)
ehdr += struct.pack(order + "HHIQQQIHHHHHH", 2, 21 if big else 62, 1, 0x4000B0, 0x40, 0xD8, 0, 64, 56, 2, 64, 3, 2)
phdrs = struct.pack(order + "IIQQQQQQ", 1, 5, 0, 0x400000, 0x400000, 0xB9, 0xB9, 0x1000)
phdrs += struct.pack(order + "IIQQQQQQ", 0x6474E551, 6, 0, 0, 0, 0, 0, 16)
shdrs = bytes(64)
shdrs += struct.pack(order + "IIQQQQIIQQ", 1, 1, 6, 0x4000B0, 0xB0, 9, 0, 0, 16, 0)
shdrs += struct.pack(order + "IIQQQQIIQQ", 7, 3, 0, 0, 0xC0, 17, 0, 0, 1, 0)
data = ehdr + phdrs + code
data += bytes(0xC0 - len(data)) + names
data += bytes(0xD8 - len(data)) + shdrs
with open(sys.argv[1], "wb") as f:
    f.write(data)
