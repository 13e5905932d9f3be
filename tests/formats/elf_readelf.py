#!/usr/bin/env python3
"""ELF: the file header, program headers and section headers zv prints for
objects and executables built here by gcc and clang (x86-64 and -m32),
big-endian files of both classes, files of this machine, a file of more
than 0xff00 sections and small crafted ones, compared with readelf."""
import glob
import os
import re
import struct
import subprocess
import sys

import zvfmt

INI = "examples/elf.ini"
MACHINES = {"Advanced Micro Devices X86-64": "x86-64", "Intel 80386": "x86", "PowerPC": "PowerPC",
            "PowerPC64": "PowerPC64", "RISC-V": "RISC-V", "MIPS R3000": "MIPS",
            "AArch64": "AArch64", "None": "none"}
OSABI = {"UNIX - System V": "SYSV", "UNIX - GNU": "GNU", "UNIX - FreeBSD": "FREEBSD"}
# zv's names where readelf writes another one.
SH_TYPES = {"GNU_verdef": "VERDEF", "GNU_verneed": "VERNEED", "GNU_versym": "VERSYM"}
SH_FLAGS = {"INFO_LINK": "INFO LINK", "LINK_ORDER": "LINK ORDER", "OS_NONCONFORMING": "OS NONCONF"}
ELF_SH_FLAGS = {"WRITE": 0x1, "ALLOC": 0x2, "EXEC": 0x4, "MERGE": 0x10, "STRINGS": 0x20,
                "INFO_LINK": 0x40, "LINK_ORDER": 0x80, "OS_NONCONFORMING": 0x100, "GROUP": 0x200,
                "TLS": 0x400, "COMPRESSED": 0x800, "GNU_RETAIN": 0x200000,
                "EXCLUDE": 0x80000000}
ELF_SH_TYPES = {"RELR": 0x13, "LLVM_ADDRSIG": 0x6FFF4C03, "X86_64_UNWIND": 0x70000001,
                "RISCV_ATTRIBUTES": 0x70000003, "MIPS_REGINFO": 0x70000006,
                "MIPS_OPTIONS": 0x7000000D,
                "MIPS_ABIFLAGS": 0x7000002A}
# The fields of the entries in the order an instance text shows them.
PHDR64 = ["p_type", "p_flags", "p_offset", "p_vaddr", "p_paddr", "p_filesz", "p_memsz", "p_align"]
PHDR32 = ["p_type", "p_offset", "p_vaddr", "p_paddr", "p_filesz", "p_memsz", "p_flags", "p_align"]
SHDR = ["sh_name", "name", "sh_type", "sh_flags", "sh_addr", "sh_offset", "sh_size", "sh_link",
        "sh_info", "sh_addralign", "sh_entsize"]
# The fields that only one class has, in either layout; those of HEX show
# in hex, as wide as the class's words.
HEX = {"e_entry", "e_phoff", "e_shoff", "p_offset", "p_vaddr", "p_paddr", "p_filesz", "p_memsz",
       "p_align", "sh_addr", "sh_offset", "sh_size", "sh_entsize"}
WORDS = HEX | {"sh_flags", "sh_addralign"}
MAX_LINES = 4096


def number(text):
    return int(text.replace("++ ", "").split("->")[0], 0)


def readelf(path, *options):
    return subprocess.run(["readelf", "-W", *options, path], capture_output=True, text=True,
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
            rows.append({"p_type": words[0], "p_offset": int(words[1], 16),
                         "p_vaddr": int(words[2], 16), "p_paddr": int(words[3], 16),
                         "p_filesz": int(words[4], 16), "p_memsz": int(words[5], 16),
                         "p_flags": set("".join(words[6:-1])), "p_align": int(words[-1], 16)})
    return rows


def section_names(path):
    """The names of -S, which -t cuts at 256 bytes."""
    names = {}
    for line in readelf(path, "-S").splitlines():
        match = re.match(r"  \[\s*(\d+)\] (\S*)\s+\S", line)
        if match:
            names[int(match.group(1))] = match.group(2)
    return names


def section_headers(path):
    lines = readelf(path, "-t").splitlines()
    names = section_names(path)
    rows = []
    for i, line in enumerate(lines):
        match = re.match(r"  \[\s*(\d+)\] ?(.*)$", line)
        if match and i + 2 < len(lines) and lines[i + 2].strip().startswith("["):
            words = lines[i + 1].split()
            flag_text = lines[i + 2].split(":", 1)[1].strip()
            rows.append({"name": names[int(match.group(1))], "sh_type": words[0],
                         "sh_addr": int(words[1], 16),
                         "sh_offset": int(words[2], 16), "sh_size": int(words[3], 16),
                         "sh_entsize": int(words[4], 16), "sh_link": int(words[5]),
                         "sh_info": int(words[6]), "sh_addralign": int(words[7]),
                         "sh_flags": {w.strip() for w in flag_text.split(",") if w.strip()}})
    return rows


def unnamed(text):
    """A readelf type or flag that only gives a number."""
    return re.match(r"(LOOS|HIOS|LOPROC|HIPROC|LOUSER)\+|OS \(|PROC \(|UNKNOWN|<unknown>|0x", text)


def flag_value(text):
    value = 0
    for word in text.split("|"):
        value |= ELF_SH_FLAGS[word] if word in ELF_SH_FLAGS else int(word, 0)
    return value


def members_with_absent(zv, args):
    """The member lines of a print-out as (name, value) pairs, in order."""
    out = []
    for line in zv.run(INI, args).splitlines():
        name, sep, value = line.partition(" : ")
        if sep:
            out.append((name.rstrip(), value))
    return out


def present_members(check, tag, pairs, wide):
    """The values of the fields of the file's class; the other class's
    fields must show as absent, each beside the one that is there."""
    shown = {}
    for name, value in pairs:
        if value == "absent":
            shown.setdefault(name + " absent", 0)
            shown[name + " absent"] += 1
        elif name in shown:
            check.true(f"{tag} {name} shown twice", False)
        else:
            shown[name] = value
    for name in WORDS:
        if name in shown:
            check.equal(f"{tag} {name} of the other class", shown.get(name + " absent"), 1)
        if name in shown and name in HEX:
            width = len(shown[name].split("->")[0].replace("++ ", ""))
            check.equal(f"{tag} {name} width", width, 2 + (16 if wide else 8))
    return shown


def compare_header(zv, check, tag, path, data, name="elf_ehdr"):
    wide = data[4] == 2
    ref = header_fields(path)
    shown = present_members(check, tag, members_with_absent(zv, ["-d", name, path]), wide)
    magic = bytes.fromhex(ref["Magic"].replace(" ", ""))
    check.equal(f"{tag} ei_mag", shown["ei_mag"], '++ "' + zvfmt.printable(magic[:4]) + '"')
    check.equal(f"{tag} ei_pad", shown["ei_pad"], "@" + magic[9:16].hex())
    check.equal(f"{tag} ei_class", shown["ei_class"], ref["Class"])
    check.equal(f"{tag} ei_data", shown["ei_data"],
                "little-endian" if "little" in ref["Data"] else "big-endian")
    check.equal(f"{tag} ei_version", shown["ei_version"], ref["Version"].split()[0])
    check.equal(f"{tag} ei_osabi", shown["ei_osabi"], OSABI.get(ref["OS/ABI"], ref["OS/ABI"]))
    check.equal(f"{tag} ei_abiversion", shown["ei_abiversion"], ref["ABI Version"])
    check.equal(f"{tag} e_type", shown["e_type"], ref["Type"].split()[0])
    check.equal(f"{tag} e_machine", shown["e_machine"],
                MACHINES.get(ref["Machine"], ref["Machine"]))
    check.equal(f"{tag} e_version", int(shown["e_version"]), int(ref["e_version"], 16))
    check.equal(f"{tag} e_entry", number(shown["e_entry"]), int(ref["Entry point address"], 16))
    check.equal(f"{tag} e_phoff", number(shown["e_phoff"]),
                int(ref["Start of program headers"].split()[0]))
    check.equal(f"{tag} e_shoff", number(shown["e_shoff"]),
                int(ref["Start of section headers"].split()[0]))
    check.equal(f"{tag} e_flags", number(shown["e_flags"]), int(ref["Flags"].split(",")[0], 16))
    for field, key in [("e_ehsize", "Size of this header"),
                       ("e_phentsize", "Size of program headers"),
                       ("e_phnum", "Number of program headers"),
                       ("e_shentsize", "Size of section headers"),
                       ("e_shnum", "Number of section headers"),
                       ("e_shstrndx", "Section header string table index")]:
        check.equal(f"{tag} {field}", shown[field], ref[key].split()[0])
    # readelf adds the values kept in section 0 in parentheses.
    for field, key in [("shnum", "Number of section headers"),
                       ("shstrndx", "Section header string table index")]:
        words = ref[key].replace("(", " ").replace(")", " ").split()
        check.equal(f"{tag} {field}", shown[field], words[-1])
    check.equal(f"{tag} phdrs", shown["phdrs"], "elf_phdr")
    check.equal(f"{tag} shdrs", shown["shdrs"], "elf_shdr")
    return shown


def compare_phdr(check, what, fields, want, raw_type):
    if raw_type >= 0x70000000 and fields["p_type"].startswith("0x"):
        # Types of the processor are shown as numbers.
        check.equal(what + " p_type", int(fields["p_type"], 16), raw_type)
    else:
        check.equal(what + " p_type", fields["p_type"], want["p_type"])
    flags = fields["p_flags"]
    letters = set() if flags == "0" else {"E" if f == "X" else f for f in flags.split("|")}
    check.equal(what + " p_flags", letters, want["p_flags"])
    for name in PHDR64[2:]:
        check.equal(f"{what} {name}", number(fields[name]), want[name])


def compare_shdr(check, what, fields, want, raw_name, raw_type, raw_flags):
    check.equal(what + " sh_name", number(fields["sh_name"]), raw_name)
    text, ended = zvfmt.quoted(fields["name"])
    check.equal(what + " name", text, want["name"])
    check.true(what + " name ends in the table", ended)
    sh_type = fields["sh_type"]
    if unnamed(want["sh_type"]):
        value = ELF_SH_TYPES.get(sh_type, int(sh_type, 0) if sh_type.startswith("0") else -1)
        check.equal(what + " sh_type", value, raw_type)
    else:
        check.equal(what + " sh_type", SH_TYPES.get(sh_type, sh_type), want["sh_type"])
    sh_flags = fields["sh_flags"]
    words = set() if sh_flags == "0" else {SH_FLAGS.get(f, f) for f in sh_flags.split("|")}
    # Bits that this readelf does not name are compared by value.
    plain = {w for w in want["sh_flags"] if not unnamed(w)}
    check.equal(what + " sh_flags", {w for w in words if w in plain}, plain)
    check.equal(what + " sh_flags value", flag_value(sh_flags), raw_flags)
    for name in ("sh_addr", "sh_offset", "sh_size", "sh_entsize"):
        check.equal(f"{what} {name}", number(fields[name]), want[name])
    for name in ("sh_link", "sh_info", "sh_addralign"):
        check.equal(f"{what} {name}", int(fields[name]), want[name])


def element_rows(zv, args):
    """As Zv.elements, with None for a line cut at the print-out's width."""
    rows, end = [], None
    for line in zv.run(INI, args).splitlines():
        if line.startswith("[0x"):
            text = line.partition(" : ")[2]
            rows.append(zvfmt.split_instance(text) if text.endswith("}") else None)
        else:
            end = line
    return rows, end


def rows_of(check, what, rows, names):
    out = []
    for i, row in enumerate(rows):
        if row is None:
            out.append(None)
            continue
        check.equal(f"{what} {i} field count", len(row), len(names))
        out.append(dict(zip(names, row)))
    return out


def compare_file(zv, check, path, old_names=False):
    tag = os.path.basename(path)
    data = open(path, "rb").read()
    wide = data[4] == 2
    order = ">" if data[5] == 2 else "<"
    word = "Q" if wide else "I"
    shown = compare_header(zv, check, tag, path, data)
    prefix = ("elf64" if wide else "elf32") + ("be" if data[5] == 2 else "")
    if old_names:
        compare_header(zv, check, tag + " as " + prefix + "_ehdr", path, data, prefix + "_ehdr")

    phnum = int(shown["e_phnum"])
    rows, end = zv.elements(INI, ["-d", "elf_ehdr", "-f", "phdrs", "-v", "+", path])
    ref_rows = program_headers(path)
    check.equal(f"{tag} program header count", (len(rows), len(ref_rows)), (phnum, phnum))
    if not phnum:
        check.equal(f"{tag} empty program header table", end, "no elements")
    views = [("phdrs", rows)]
    if old_names:
        listed, end = zv.elements(INI, ["-d", prefix + "_phdr", "-a", "elf_phdrs", "-f", "next",
                                        path])
        views.append((prefix + "_phdr list", listed if phnum else []))
        if not phnum:
            check.equal(f"{tag} {prefix}_phdr list of an empty table", listed, [[""]])
    for view, view_rows in views:
        entries = rows_of(check, f"{tag} {view}", view_rows, PHDR64 if wide else PHDR32)
        check.equal(f"{tag} {view} count", len(entries), len(ref_rows))
        phoff, phentsize = number(shown["e_phoff"]), int(shown["e_phentsize"])
        for i, (fields, want) in enumerate(zip(entries, ref_rows)):
            raw_type = struct.unpack_from(order + "I", data, phoff + i * phentsize)[0]
            compare_phdr(check, f"{tag} {view} {i}", fields, want, raw_type)

    shnum = int(shown["shnum"])
    shoff = number(shown["e_shoff"])
    shentsize = int(shown["e_shentsize"])
    rows, end = element_rows(zv, ["-d", "elf_ehdr", "-f", "shdrs", "-v", "+", path])
    ref_rows = section_headers(path)
    check.equal(f"{tag} section count", len(ref_rows), shnum)
    check.equal(f"{tag} section rows", len(rows), min(shnum, MAX_LINES))
    check.equal(f"{tag} end of the section rows",
                end, "... more" if shnum > MAX_LINES else ("no elements" if not shnum else end))
    views = [("shdrs", rows)]
    if old_names and shnum:
        listed, end = element_rows(zv, ["-d", prefix + "_shdr", "-a", "elf_shdrs", "-f", "next",
                                        path])
        views.append((prefix + "_shdr list", listed))
    for view, view_rows in views:
        entries = rows_of(check, f"{tag} {view}", view_rows, SHDR)
        for i, (fields, want) in enumerate(zip(entries, ref_rows)):
            at = shoff + i * shentsize
            if fields is None:
                # A line too long for the print-out: the entry as a def of its own.
                pairs = members_with_absent(zv, ["-d", "elf_shdr", "-a", str(at), path])
                fields = present_members(check, f"{tag} {view} {i}", pairs, wide)
            raw_name = struct.unpack_from(order + "I", data, at)[0]
            raw_type, raw_flags = struct.unpack_from(order + "I" + word, data, at + 4)
            compare_shdr(check, f"{tag} {view} {i}", fields, want, raw_name, raw_type, raw_flags)
    # The last section, past the lines a panel shows, as a def of its own.
    if shnum > MAX_LINES:
        i = shnum - 1
        at = shoff + i * shentsize
        pairs = members_with_absent(zv, ["-d", "elf_shdr", "-a", str(at), path])
        fields = present_members(check, f"{tag} section {i}", pairs, wide)
        check.equal(f"{tag} section {i} fields", sorted(fields), sorted(SHDR + [
            n + " absent" for n in WORDS if n.startswith("sh_")]))
        raw_name = struct.unpack_from(order + "I", data, at)[0]
        raw_type, raw_flags = struct.unpack_from(order + "I" + word, data, at + 4)
        compare_shdr(check, f"{tag} section {i}", fields, ref_rows[i], raw_name, raw_type,
                     raw_flags)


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


def extended_numbering(source, path):
    """A copy of a little-endian ELF64 file that keeps its section count and
    name-table index in section 0, as files of 0xff00 sections do."""
    data = bytearray(open(source, "rb").read())
    shoff, = struct.unpack_from("<Q", data, 0x28)
    shnum, shstrndx = struct.unpack_from("<HH", data, 0x3C)
    struct.pack_into("<HH", data, 0x3C, 0, 0xFFFF)
    struct.pack_into("<Q", data, shoff + 0x20, shnum)
    struct.pack_into("<I", data, shoff + 0x28, shstrndx)
    open(path, "wb").write(data)


def build(tmp, name, cmd):
    """The file a tool chain makes, or None when it can't here."""
    path = os.path.join(tmp, name)
    result = subprocess.run(cmd + ([path] if cmd[0] == "objcopy" else ["-o", path]),
                            capture_output=True, text=True)
    if result.returncode != 0:
        print(f"skipped: {name}: {' '.join(cmd)} failed: {result.stderr.strip()[:200]}")
        return None
    return path


def built_files(tmp):
    files = []
    source = os.path.join(tmp, "obj.c")
    open(source, "w").write("__attribute__((retain, used)) static int kept = 1;\n"
                            "int g = 3;\n"
                            "int f(int x) { return x + kept + g; }\n"
                            "void _start(void) { f(1); for (;;) ; }\n")
    for cc in ("gcc", "clang"):
        if not zvfmt.need_tool(cc):
            continue
        files.append(build(tmp, cc + ".o", [cc, "-c", "-O1", source]))
        files.append(build(tmp, cc + ".elf", [cc, "-O1", "-nostdlib", "-static", source]))
        files.append(build(tmp, cc + "-pie.elf", [cc, "-O1", "-nostdlib", "-static-pie", source]))
        files.append(build(tmp, cc + "-m32.o", [cc, "-m32", "-c", "-O1", source]))
        files.append(build(tmp, cc + "-m32.elf", [cc, "-m32", "-O1", "-nostdlib", "-static",
                                                  source]))
    # Big-endian executables of both classes, linked by lld.
    if zvfmt.need_tool("clang") and zvfmt.need_tool("ld.lld"):
        for target in ("powerpc64-linux-gnu", "mips-linux-gnu"):
            obj = build(tmp, target + ".o", ["clang", "--target=" + target, "-c", "-O1", source])
            files.append(obj)
            if obj:
                files.append(build(tmp, target + ".elf", ["ld.lld", "-e", "_start", obj]))
    # Big-endian objects of both classes, the bytes of a file as data.
    if zvfmt.need_tool("objcopy"):
        for bfd in ("elf64-big", "elf32-big"):
            files.append(build(tmp, bfd + ".o", ["objcopy", "-I", "binary", "-O", bfd, source]))
    # More than 0xff00 sections: e_shnum and e_shstrndx are kept in section 0.
    if zvfmt.need_tool("as"):
        asm = os.path.join(tmp, "many.s")
        with open(asm, "w") as f:
            for i in range(0xFF00 + 20):
                f.write(f'.section .s{i},"a"\n.byte {i & 255}\n')
        files.append(build(tmp, "many.o", ["as", asm]))
    return [f for f in files if f]


def main():
    zv = zvfmt.Zv(sys.argv[1], sys.argv[2])
    check = zvfmt.Check("ELF")
    if not zvfmt.need_tool("readelf"):
        return
    tmp = zvfmt.scratch_dir()
    files = []
    for flags in ([], ["be"], ["32"], ["32", "be"]):
        path = os.path.join(tmp, "tiny" + "".join(flags) + ".elf")
        subprocess.run([sys.executable, os.path.join(zv.src, "examples/data/make_elf.py"), path]
                       + flags, check=True)
        files.append((path, True))
    crafted(os.path.join(tmp, "x86.o"), 62,
            [(".relr.dyn", 0x13, 2, 8), (".eh_frame", 0x70000001, 2),
             (".llvm_addrsig", 0x6fff4c03, 0x80000000), (".retained", 1, 0x200003),
             (".group", 17, 0, 4), (".tbss", 8, 0x403), (".debug_info", 1, 0x800),
             ("." + "n" * 450, 1, 0x30)])
    stripped = bytearray(open(files[0][0], "rb").read())
    struct.pack_into("<Q", stripped, 0x28, 0)  # e_shoff
    struct.pack_into("<HH", stripped, 0x3C, 0, 0)  # e_shnum, e_shstrndx
    open(os.path.join(tmp, "nosections.elf"), "wb").write(stripped)
    files.append((os.path.join(tmp, "nosections.elf"), True))
    crafted(os.path.join(tmp, "riscv.o"), 243, [(".riscv.attributes", 0x70000003, 0)])
    crafted(os.path.join(tmp, "mips.o"), 8,
            [(".MIPS.options", 0x7000000d, 0), (".MIPS.abiflags", 0x7000002a, 2)])
    files += [(os.path.join(tmp, f), False) for f in ("x86.o", "riscv.o", "mips.o")]
    built = built_files(tmp)
    files += [(path, True) for path in built]
    for machine_file in ["/bin/true", "/usr/bin/env"] + \
            sorted(glob.glob("/lib/x86_64-linux-gnu/libc.so.6"))[:1]:
        if os.path.exists(machine_file):
            files.append((os.path.realpath(machine_file), False))
    # A class these definitions do not read: no ++, and neither class's words.
    odd = bytearray(open(files[0][0], "rb").read())
    odd[4] = 3
    open(os.path.join(tmp, "class3.elf"), "wb").write(odd)
    pairs = members_with_absent(zv, ["-d", "elf_ehdr", os.path.join(tmp, "class3.elf")])
    check.true("class 3 ei_mag without ++", dict(pairs)["ei_mag"].startswith("-- "))
    check.equal("class 3 words", sorted(n for n, v in pairs if v == "absent"),
                sorted(["e_entry", "e_entry", "e_phoff", "e_phoff", "e_shoff", "e_shoff"]))
    # The main file: an executable that keeps its section count in section 0.
    executable = os.path.join(tmp, "gcc.elf")
    main_file = os.path.join(tmp, "extended.elf")
    extended_numbering(executable if executable in built else files[0][0], main_file)
    files.append((main_file, True))
    for path, old_names in files:
        if open(path, "rb").read(4) == b"\x7fELF":
            compare_file(zv, check, path, old_names)
    if True:
        data = open(main_file, "rb").read()
        shoff, = struct.unpack_from("<Q", data, 0x28)
        fields = [(4, 1, "little"), (5, 1, "little"), (0x20, 8, "little"), (0x28, 8, "little"),
                  (0x36, 2, "little"), (0x38, 2, "little"), (0x3A, 2, "little"),
                  (0x3C, 2, "little"), (0x3E, 2, "little"), (shoff + 0x20, 8, "little"),
                  (shoff + 0x28, 4, "little"), (shoff + 64, 4, "little")]
        views = [["-d", "elf_ehdr"], ["-d", "elf_ehdr", "-f", "phdrs", "-v", "+"],
                 ["-d", "elf_ehdr", "-f", "shdrs", "-v", "+"],
                 ["-d", "elf64_shdr", "-a", "elf_shdrs", "-f", "next"]]
        zvfmt.check_mutations(zv, check, INI, views, main_file, fields)
    check.finish()


if __name__ == "__main__":
    main()
