#!/usr/bin/env python3
"""Writes a tiny ELF executable to the file named on the command line: the
file header, two program headers, nine bytes of code, the section-name table
and three section headers (408 bytes for 64-bit x86-64, which exits with
status 0). Further arguments: "be" writes the same layout big-endian and
marks it as PowerPC64 (its code bytes then mean nothing); "32" writes the
32-bit layout, marked as x86 (PowerPC when big-endian)."""
import struct
import sys

big = "be" in sys.argv[2:]
wide = "32" not in sys.argv[2:]
order = ">" if big else "<"
word = "Q" if wide else "I"
ehsize, phentsize, shentsize = (64, 56, 64) if wide else (52, 32, 40)
machine = (21 if big else 62) if wide else (20 if big else 3)
code = bytes.fromhex("b83c00000031ff0f05")  # mov eax, 60; xor edi, edi; syscall
names = b"\0.text\0.shstrtab\0"
phoff = ehsize
code_at = phoff + 2 * phentsize
names_at = (code_at + len(code) + 7) // 8 * 8
shoff = (names_at + len(names) + 7) // 8 * 8
entry = 0x400000 + code_at

ehdr = b"\x7fELF" + bytes([2 if wide else 1, 2 if big else 1, 1, 0, 0]) + bytes(7)
ehdr += struct.pack(order + "HHI" + word * 3 + "IHHHHHH", 2, machine, 1, entry, phoff, shoff, 0,
                    ehsize, phentsize, 2, shentsize, 3, 2)
end = code_at + len(code)
if wide:
    phdrs = struct.pack(order + "IIQQQQQQ", 1, 5, 0, 0x400000, 0x400000, end, end, 0x1000)
    phdrs += struct.pack(order + "IIQQQQQQ", 0x6474E551, 6, 0, 0, 0, 0, 0, 16)
else:
    phdrs = struct.pack(order + "IIIIIIII", 1, 0, 0x400000, 0x400000, end, end, 5, 0x1000)
    phdrs += struct.pack(order + "IIIIIIII", 0x6474E551, 0, 0, 0, 0, 0, 6, 16)
shdr = order + "II" + word * 4 + "II" + word * 2
shdrs = bytes(shentsize)
shdrs += struct.pack(shdr, 1, 1, 6, entry, code_at, len(code), 0, 0, 16, 0)
shdrs += struct.pack(shdr, 7, 3, 0, 0, names_at, len(names), 0, 0, 1, 0)
data = ehdr + phdrs + code
data += bytes(names_at - len(data)) + names
data += bytes(shoff - len(data)) + shdrs
with open(sys.argv[1], "wb") as f:
    f.write(data)
