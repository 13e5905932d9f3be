#!/usr/bin/env python3
"""ELF: the file header, program headers and section headers zv prints for
executables and libraries of this machine, an object compiled here and
small files of both classes and byte orders, compared with readelf."""
import glob
import os
import re
import struct
import subprocess
import sys

import zvfmt

INI = "examples/elf.ini"
MACHINES = {"Advanced Micro Devices X86-64": "x86-64", "Intel 80386": "x86", "PowerPC": "PowerPC",
            "PowerPC64": "PowerPC64", "RISC-V": "RISC-V", "MIPS R3000": "MIPS", "AArch64": "AArch64"}
OSABI = {"UNIX - System V": "SYSV", "UNIX - GNU": "GNU", "UNIX - FreeBSD": "FREEBSD"}
# zv's names where readelf writes another one.
SH_TYPES = {"GNU_verdef": "VERDEF", "GNU_verneed": "VERNEED", "GNU_versym": "VERSYM"}
SH_FLAGS = {"INFO_LINK": "INFO LINK", "LINK_ORDER": "LINK ORDER", "OS_NONCONFORMING": "OS NONCONF"}


def number(text):
    return int(text.replace("++ ", ""), 0)


def readelf(path, option):
    return subprocess.run(["readelf", "-W", option, path], capture_output=True, text=True,
                          check=True).stdout


def header_fields(path):
    out = {}
    for line in readelf(path, "-h").splitlines():
        key, sep, value = line.partition(":")
        key = key.strip()
        if sep:
            # The second "Version" is e_version.
            out["e_version" if key in out else key] = value.strip()
    return out


def program_headers(path):
    rows, inside = [], False
    for line in readelf(path, "-l").splitlines():
        if line.startswith("Program Headers:"):
            inside = True
        elif inside and not line.strip():
            break
        elif inside and line.startswith("  ") and not line.strip().startswith(("Type", "[")):
            words = line.split()
            # The flags column holds up to three letters separated by spaces.
            rows.append({"type": words[0], "offset": int(words[1], 16), "vaddr": int(words[2], 16),
                         "paddr": int(words[3], 16), "filesz": int(words[4], 16),
                         "memsz": int(words[5], 16), "flags": set("".join(words[6:-1])),
                         "align": int(words[-1], 16)})
    return rows


def section_headers(path):
    lines = readelf(path, "-t").splitlines()
    rows = []
    for i, line in enumerate(lines):
        match = re.match(r"  \[\s*(\d+)\] ?(.*)$", line)
        if match and i + 2 < len(lines) and lines[i + 2].strip().startswith("["):
            words = lines[i + 1].split()
            flag_text = lines[i + 2].split(":", 1)[1].strip()
            rows.append({"name": match.group(2), "type": words[0], "addr": int(words[1], 16),
                         "offset": int(words[2], 16), "size": int(words[3], 16),
                         "entsize": int(words[4], 16), "link": int(words[5]), "info": int(words[6]),
                         "align": int(words[7]),
                         "flags": {w.strip() for w in flag_text.split(",") if w.strip()}})
    return rows


ELF_SH_FLAGS = {"WRITE": 0x1, "ALLOC": 0x2, "EXEC": 0x4, "MERGE": 0x10, "STRINGS": 0x20,
                "INFO_LINK": 0x40, "LINK_ORDER": 0x80, "OS_NONCONFORMING": 0x100, "GROUP": 0x200,
                "TLS": 0x400, "COMPRESSED": 0x800, "GNU_RETAIN": 0x200000,
                "EXCLUDE": 0x80000000}
ELF_SH_TYPES = {"RELR": 0x13, "LLVM_ADDRSIG": 0x6FFF4C03, "X86_64_UNWIND": 0x70000001,
                "RISCV_ATTRIBUTES": 0x70000003, "MIPS_OPTIONS": 0x7000000D,
                "MIPS_ABIFLAGS": 0x7000002A}


def unnamed(text):
    """A readelf type or flag that only gives a number."""
    return re.match(r"(LOOS|HIOS|LOPROC|HIPROC|LOUSER)\+|OS \(|PROC \(|UNKNOWN|<unknown>|0x", text)


def unnamed_value(text, raw):
    """The value of a zv type text that readelf does not name."""
    return ELF_SH_TYPES.get(text, int(text, 0) if text.startswith("0") else -1)


def flag_value(text):
    value = 0
    for word in text.split("|"):
        value |= ELF_SH_FLAGS[word] if word in ELF_SH_FLAGS else int(word, 0)
    return value


def compare_file(zv, check, path, prefix):
    tag = os.path.basename(path)
    data = open(path, "rb").read()
    wide = data[4] == 2
    order = ">" if data[5] == 2 else "<"
    word = "Q" if wide else "I"
    ref = header_fields(path)
    shown = zv.members(INI, ["-d", prefix + "_ehdr", path])
    check.equal(f"{tag} ei_mag", shown["ei_mag"], '++ ".ELF"')
    check.equal(f"{tag} ei_class", shown["ei_class"], ref["Class"])
    check.equal(f"{tag} ei_data", shown["ei_data"],
                "little-endian" if "little" in ref["Data"] else "big-endian")
    check.equal(f"{tag} ei_version", shown["ei_version"], ref["Version"].split()[0])
    check.equal(f"{tag} ei_osabi", shown["ei_osabi"], OSABI.get(ref["OS/ABI"], ref["OS/ABI"]))
    check.equal(f"{tag} ei_abiversion", shown["ei_abiversion"], ref["ABI Version"])
    check.equal(f"{tag} e_type", shown["e_type"], ref["Type"].split()[0])
    check.equal(f"{tag} e_machine", shown["e_machine"], MACHINES.get(ref["Machine"], ref["Machine"]))
    check.equal(f"{tag} e_version", int(shown["e_version"]), int(ref["e_version"], 16))
    check.equal(f"{tag} e_entry", number(shown["e_entry"]), int(ref["Entry point address"], 16))
    bits = 64 if wide else 32
    check.equal(f"{tag} e_entry width", len(shown["e_entry"]), 2 + bits // 4)
    check.equal(f"{tag} e_phoff", number(shown["e_phoff"].split("->")[0]),
                int(ref["Start of program headers"].split()[0]))
    check.equal(f"{tag} e_shoff", number(shown["e_shoff"].split("->")[0]),
                int(ref["Start of section headers"].split()[0]))
    check.equal(f"{tag} e_flags", number(shown["e_flags"]), int(ref["Flags"].split(",")[0], 16))
    for name, key in [("e_ehsize", "Size of this header"), ("e_phentsize", "Size of program headers"),
                      ("e_phnum", "Number of program headers"),
                      ("e_shentsize", "Size of section headers"),
                      ("e_shnum", "Number of section headers"),
                      ("e_shstrndx", "Section header string table index")]:
        check.equal(f"{tag} {name}", shown[name], ref[key].split()[0])

    phnum = int(shown["e_phnum"])
    if not phnum:
        rows, end = zv.elements(INI, ["-d", prefix + "_phdr", "-a", "elf_phdrs", "-f", "next", path])
        check.equal(f"{tag} program headers of an empty table", rows, [[""]])
    else:
        rows, end = zv.elements(INI, ["-d", prefix + "_phdr", "-a", "elf_phdrs", "-f", "next", path])
        ref_rows = program_headers(path)
        check.equal(f"{tag} program header count", len(rows), len(ref_rows))
        for i, (row, want) in enumerate(zip(rows, ref_rows)):
            if wide:
                p_type, p_flags, offset, vaddr, paddr, filesz, memsz, align = row
            else:
                p_type, offset, vaddr, paddr, filesz, memsz, p_flags, align = row
            what = f"{tag} phdr {i}"
            check.equal(what + " p_type", p_type, want["type"])
            letters = set() if p_flags == "0" else {"E" if f == "X" else f for f in p_flags.split("|")}
            check.equal(what + " p_flags", letters, want["flags"])
            for name, text in [("offset", offset), ("vaddr", vaddr), ("paddr", paddr),
                               ("filesz", filesz), ("memsz", memsz), ("align", align)]:
                check.equal(f"{what} p_{name}", number(text), want[name])

    shnum = int(shown["e_shnum"])
    if not shnum:
        rows, end = zv.elements(INI, ["-d", prefix + "_shdr", "-a", "elf_shdrs", "-f", "next", path])
        check.equal(f"{tag} section headers of an empty table", rows, [[""]])
    else:
        rows, end = zv.elements(INI, ["-d", prefix + "_shdr", "-a", "elf_shdrs", "-f", "next", path])
        ref_rows = section_headers(path)
        check.equal(f"{tag} section count", len(rows), len(ref_rows))
        shoff = int(ref["Start of section headers"].split()[0])
        shentsize = int(ref["Size of section headers"].split()[0])
        for i, (row, want) in enumerate(zip(rows, ref_rows)):
            sh_name, name, sh_type, sh_flags, addr, offset, size, link, info, align, entsize = row
            what = f"{tag} section {i}"
            raw_name = struct.unpack_from(order + "I", data, shoff + i * shentsize)[0]
            check.equal(what + " sh_name", number(sh_name), raw_name)
            text, ended = zvfmt.quoted(name.split("->", 1)[1][1:-1])
            check.equal(what + " name", text, want["name"])
            check.true(what + " name ends in the table", ended)
            raw_type, raw_flags = struct.unpack_from(order + "I" + word, data,
                                                     shoff + i * shentsize + 4)
            if unnamed(want["type"]):
                check.equal(what + " sh_type", unnamed_value(sh_type, raw_type), raw_type)
            else:
                check.equal(what + " sh_type", SH_TYPES.get(sh_type, sh_type), want["type"])
            words = set() if sh_flags == "0" else {SH_FLAGS.get(f, f) for f in sh_flags.split("|")}
            # Bits that this readelf does not name are compared by value.
            plain = {w for w in want["flags"] if not unnamed(w)}
            named = {w for w in words if w in plain}
            check.equal(what + " sh_flags", named, plain)
            check.equal(what + " sh_flags value", flag_value(sh_flags), raw_flags)
            for field, text in [("addr", addr), ("offset", offset), ("size", size),
                                ("entsize", entsize)]:
                check.equal(f"{what} sh_{field}", number(text), want[field])
            for field, text in [("link", link), ("info", info), ("align", align)]:
                check.equal(f"{what} sh_{field}", int(text), want[field])


def crafted(path, machine, sections):
    """An x86-64 style relocatable file whose sections have the given
    (name, type, flags), for the names readelf knows."""
    names = b"\0.shstrtab\0" + b"".join(n[0].encode() + b"\0" for n in sections)
    shoff = 64 + len(names)
    shoff += -shoff % 8
    ehdr = b"\x7fELF" + bytes([2, 1, 1, 0, 0]) + bytes(7)
    ehdr += struct.pack("<HHIQQQIHHHHHH", 1, machine, 1, 0, 0, shoff, 0, 64, 0, 0, 64,
                        len(sections) + 2, 1)
    shdrs = bytes(64) + struct.pack("<IIQQQQIIQQ", 1, 3, 0, 0, 64, len(names), 0, 0, 1, 0)
    at = 11
    for name, sh_type, sh_flags, *entsize in sections:
        shdrs += struct.pack("<IIQQQQIIQQ", at, sh_type, sh_flags, 0, 64, 0, 0, 0, 1,
                             entsize[0] if entsize else 0)
        at += len(name) + 1
    data = ehdr + names
    data += bytes(shoff - len(data)) + shdrs
    open(path, "wb").write(data)


def main():
    zv = zvfmt.Zv(sys.argv[1], sys.argv[2])
    check = zvfmt.Check("ELF")
    if not zvfmt.need_tool("readelf"):
        return
    tmp = zvfmt.scratch_dir()
    files = []
    for flags, prefix in [([], "elf64"), (["be"], "elf64be"), (["32"], "elf32"),
                          (["32", "be"], "elf32be")]:
        path = os.path.join(tmp, prefix + ".elf")
        subprocess.run([sys.executable, os.path.join(zv.src, "examples/data/make_elf.py"), path]
                       + flags, check=True)
        files.append((path, prefix))
    crafted(os.path.join(tmp, "x86.o"), 62,
            [(".relr.dyn", 0x13, 2, 8), (".eh_frame", 0x70000001, 2), (".llvm_addrsig", 0x6fff4c03,
                                                                     0x80000000),
             (".retained", 1, 0x200003), (".group", 17, 0, 4), (".tbss", 8, 0x403),
             (".debug_info", 1, 0x800), ("." + "n" * 100, 1, 0x30)])
    stripped = bytearray(open(files[0][0], "rb").read())
    struct.pack_into("<Q", stripped, 0x28, 0)  # e_shoff
    struct.pack_into("<HH", stripped, 0x3C, 0, 0)  # e_shnum, e_shstrndx
    open(os.path.join(tmp, "nosections.elf"), "wb").write(stripped)
    files.append((os.path.join(tmp, "nosections.elf"), "elf64"))
    crafted(os.path.join(tmp, "riscv.o"), 243, [(".riscv.attributes", 0x70000003, 0)])
    crafted(os.path.join(tmp, "mips.o"), 8,
            [(".MIPS.options", 0x7000000d, 0), (".MIPS.abiflags", 0x7000002a, 2)])
    files += [(os.path.join(tmp, f), "elf64") for f in ("x86.o", "riscv.o", "mips.o")]
    for machine_file in ["/bin/true", "/bin/ls", "/usr/bin/env"] + \
            sorted(glob.glob("/lib/x86_64-linux-gnu/libc.so.6"))[:1]:
        if os.path.exists(machine_file):
            files.append((os.path.realpath(machine_file), None))
    cc = zvfmt.need_tool("cc")
    if cc:
        source = os.path.join(tmp, "obj.c")
        open(source, "w").write("__attribute__((retain, used)) static int kept = 1;\n"
                                "int f(int x) { return x + kept; }\n")
        obj = os.path.join(tmp, "obj.o")
        if subprocess.run([cc, "-c", "-O1", "-o", obj, source]).returncode == 0:
            files.append((obj, None))
    for path, prefix in files:
        if prefix is None:
            data = open(path, "rb").read(6)
            if data[:4] != b"\x7fELF":
                continue
            prefix = ("elf64" if data[4] == 2 else "elf32") + ("be" if data[5] == 2 else "")
        compare_file(zv, check, path, prefix)
    check.finish()


if __name__ == "__main__":
    main()
