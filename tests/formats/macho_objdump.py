#!/usr/bin/env python3
"""Mach-O: the mach header, the load commands and the sections of segments
zv prints for objects clang makes for x86-64, i386 and arm64, an
executable ld64.lld links, and big-endian files of both widths, compared
with llvm-readobj (the header) and llvm-objdump --private-headers (the
load commands and sections)."""
import os
import shutil
import struct
import subprocess
import sys
import uuid

import zvfmt

INI = "examples/macho.ini"
DECODED = {0x1: "segment", 0x19: "segment_64", 0x2: "symtab", 0xB: "dysymtab", 0x1B: "uuid",
           0x24: "version_min", 0x25: "version_min", 0x2F: "version_min", 0x30: "version_min",
           0x32: "build_version", 0x80000028: "entry_point", 0x22: "dyld_info",
           0x80000022: "dyld_info", 0xE: "dylinker", 0xF: "dylinker", 0x27: "dylinker",
           0x8000001C: "rpath"}
DECODED.update({cmd: "linkedit_data" for cmd in (0x1D, 0x1E, 0x26, 0x29, 0x2B, 0x2E, 0x80000033,
                                                 0x80000034)})
DECODED.update({cmd: "dylib" for cmd in (0xC, 0xD, 0x80000018, 0x8000001F, 0x20, 0x80000023)})
SEGMENT = ["segname", "vmaddr", "vmsize", "fileoff", "filesize", "maxprot", "initprot", "nsects",
           "flags", "sections"]
SECTION = ["sectname", "segname", "addr", "size", "offset", "align", "reloff", "nreloc", "flags",
           "reserved1", "reserved2"]
FIELDS = {"symtab": ["symoff", "nsyms", "stroff", "strsize"],
          "dysymtab": ["ilocalsym", "nlocalsym", "iextdefsym", "nextdefsym", "iundefsym",
                       "nundefsym", "tocoff", "ntoc", "modtaboff", "nmodtab", "extrefsymoff",
                       "nextrefsyms", "indirectsymoff", "nindirectsyms", "extreloff", "nextrel",
                       "locreloff", "nlocrel"],
          "version_min": ["version", "sdk"],
          "build_version": ["platform", "minos", "sdk", "ntools", "tools"],
          "entry_point": ["entryoff", "stacksize"], "uuid": ["uuid"],
          "dyld_info": ["rebase_off", "rebase_size", "bind_off", "bind_size", "weak_bind_off",
                        "weak_bind_size", "lazy_bind_off", "lazy_bind_size", "export_off",
                        "export_size"],
          "linkedit_data": ["dataoff", "datasize"], "dylinker": ["name_offset", "name"],
          "rpath": ["path_offset", "path"],
          "dylib": ["name_offset", "timestamp", "current_version", "compatibility_version",
                    "name"]}
HEADER_FLAGS = {"MH_" + name for name in (
    "NOUNDEFS INCRLINK DYLDLINK BINDATLOAD PREBOUND SPLIT_SEGS LAZY_INIT TWOLEVEL FORCE_FLAT "
    "NOMULTIDEFS NOFIXPREBINDING PREBINDABLE ALLMODSBOUND SUBSECTIONS_VIA_SYMBOLS CANONICAL "
    "WEAK_DEFINES BINDS_TO_WEAK ALLOW_STACK_EXECUTION ROOT_SAFE SETUID_SAFE NO_REEXPORTED_DYLIBS "
    "PIE DEAD_STRIPPABLE_DYLIB HAS_TLV_DESCRIPTORS NO_HEAP_EXECUTION APP_EXTENSION_SAFE "
    "NLIST_OUTOFSYNC_WITH_DYLDINFO SIM_SUPPORT DYLIB_IN_CACHE").split()}
MAX_LINES = 4096
# zv's cpu type names where llvm-objdump writes another one.
CPU_NAMES = {"POWERPC": "PPC", "POWERPC64": "PPC64", "X86": "I386"}


def run(cmd):
    # Times in UTC, as zvfmt runs zv.
    return subprocess.run(cmd, capture_output=True, text=True, check=True,
                          env=dict(os.environ, TZ="UTC0")).stdout


def readobj_header(path):
    out, flags = {}, None
    for line in run(["llvm-readobj", "--file-headers", path]).splitlines():
        line = line.strip()
        if flags is not None:
            if line == "]":
                out["Flags"] = flags
                flags = None
            else:
                flags[1].add(line.split()[0])
            continue
        if line.startswith("Flags [ ("):
            flags = (int(line.split("(")[1].rstrip(")"), 16), set())
            continue
        key, sep, value = line.partition(": ")
        if sep:
            # "CpuSubtype: 0x0" when llvm-readobj has no name for it.
            key = "CpuSubType" if key == "CpuSubtype" else key
            out[key] = int(value.split("(")[-1].rstrip(")"), 16) if "(" in value else \
                int(value, 16) if value.startswith("0x") else value
    return out


def objdump_commands(path):
    """Each load command as a dict, with its sections in "sections"."""
    commands, current = [], None
    for line in run(["llvm-objdump", "--macho", "--private-headers", path]).splitlines():
        if line.startswith("Load command"):
            current = {"sections": []}
            commands.append(current)
            continue
        if current is None:
            continue
        if line.strip() == "Section":
            current["sections"].append({})
            continue
        key, _, value = line.strip().partition(" ")
        target = current["sections"][-1] if current["sections"] else current
        if key == "tool":
            current.setdefault("tool_list", []).append({"tool": value.strip()})
        elif key == "version" and "tool_list" in current:
            current["tool_list"][-1]["version"] = value.strip()
        else:
            target[key] = value.strip()
    return commands


def split(text):
    return zvfmt.split_instance(text) if text.startswith("{") else text


def num(text):
    return int(text.replace("++ ", ""), 0)


def version_text(value, whole=False):
    """A version as llvm-objdump writes it: xxxx.yy.zz, .zz left out when 0
    (except in dylib versions)."""
    text = f"{value >> 16}.{(value >> 8) & 0xff}"
    return text + (f".{value & 0xff}" if value & 0xff or whole else "")


def align_text(power):
    return "2^%d (%d)" % (power, 1 << power)


def prot_text(text):
    value = 0 if text == "0" else sum({"READ": 1, "WRITE": 2, "EXECUTE": 4}[w]
                                      for w in text.split("|"))
    return "".join(c if value & bit else "-" for c, bit in (("r", 1), ("w", 2), ("x", 4)))


def names_text(text, prefix=""):
    words = [w for w in text.split("|") if w != "0"]
    return sorted(prefix + w for w in words)


def compare_section(check, what, fields, want):
    sectname, ended = zvfmt.quoted(fields["sectname"])
    check.equal(what + " sectname", sectname, want["sectname"])
    segname, ended = zvfmt.quoted(fields["segname"])
    check.equal(what + " segname", segname, want["segname"])
    for name in ("addr", "size", "offset", "reloff", "nreloc", "reserved1", "reserved2"):
        check.equal(f"{what} {name}", num(fields[name]), int(want[name], 0))
    check.equal(what + " align", align_text(num(fields["align"])), want["align"])
    words = fields["flags"].split("|")
    check.equal(what + " type", words[0], want["type"])
    attributes = sorted(words[1:]) or ["(none)"]
    check.equal(what + " attributes", attributes, sorted(want["attributes"].split()))


class Target:
    """A Mach-O file, or a slice of a universal file, `base` bytes into the
    file zv reads; the other readers read the slice as a file of its own."""

    def __init__(self, zv_file, ref_file=None, base=0):
        self.zv_file, self.ref_file, self.base = zv_file, ref_file or zv_file, base
        self.data = open(self.ref_file, "rb").read()
        big = self.data[:4] in (b"\xfe\xed\xfa\xce", b"\xfe\xed\xfa\xcf")
        self.order = ">" if big else "<"
        self.tag = os.path.basename(zv_file) + (f"@{base:#x}" if base else "")

    def args(self, *view, at=0):
        return ["-S", f"macho_base={self.base}", *view, "-a", str(self.base + at), self.zv_file]


def compare_command(zv, check, what, t, at, row, want, wide):
    cmd, cmdsize, *parts = row
    check.equal(what + " cmd", cmd, want["cmd"])
    check.equal(what + " cmdsize", int(cmdsize), int(want["cmdsize"]))
    raw = struct.unpack_from(t.order + "I", t.data, at)[0]
    kind = DECODED.get(raw)
    check.equal(what + " decoded parts", len(parts), 1 if kind else 0)
    if not kind:
        return
    values = split(parts[0])
    if kind in ("segment", "segment_64"):
        fields = dict(zip(SEGMENT, values))
        check.equal(what + " fields", len(values), len(SEGMENT))
        name, ended = zvfmt.quoted(fields["segname"])
        check.equal(what + " segname", name, want["segname"])
        for name in ("vmaddr", "vmsize", "fileoff", "filesize", "nsects"):
            check.equal(f"{what} {name}", num(fields[name]), int(want[name], 0))
        check.equal(f"{what} vmaddr width", len(fields["vmaddr"]),
                    18 if kind == "segment_64" else 10)
        for name in ("maxprot", "initprot"):
            check.equal(f"{what} {name}", prot_text(fields[name]), want[name])
        check.equal(what + " flags", names_text(fields["flags"]),
                    [] if want["flags"] == "(none)" else sorted(want["flags"].split()))
        check.equal(what + " sections", fields["sections"],
                    "macho_section_64" if kind == "segment_64" else "macho_section")
        rows, end = zv.elements(INI, t.args("-d", "macho_" + kind, "-f", "sections", "-v", "+",
                                            at=at + 8))
        check.equal(what + " section count", len(rows), len(want["sections"]))
        if not want["sections"]:
            check.equal(what + " no sections", end, "no elements")
        for i, (section, ref) in enumerate(zip(rows, want["sections"])):
            names = SECTION + (["reserved3"] if kind == "segment_64" else [])
            check.equal(f"{what} section {i} fields", len(section), len(names))
            compare_section(check, f"{what} section {i}", dict(zip(names, section)), ref)
        return
    names = FIELDS[kind]
    check.equal(what + " fields", len(values), len(names))
    fields = dict(zip(names, values))
    if kind in ("dylinker", "rpath", "dylib"):
        # llvm-objdump: "name /usr/lib/dyld (offset 12)".
        key = "path" if kind == "rpath" else "name"
        path_text, ended = zvfmt.quoted(fields[key])
        check.equal(f"{what} {key}", f"{path_text} (offset {fields[key + '_offset']})", want[key])
        check.true(f"{what} {key} ends in the command", ended)
        if kind == "dylib":
            stamp = want["time"].split()
            check.equal(what + " timestamp", fields["timestamp"].split(), stamp[2:])
            for name in ("current", "compatibility"):
                check.equal(f"{what} {name}_version",
                            "version " + version_text(num(fields[name + "_version"]), True),
                            want[name])
    elif kind == "uuid":
        check.equal(what + " uuid", str(uuid.UUID(fields["uuid"].lstrip("@"))).upper(),
                    want["uuid"])
    elif kind in ("version_min", "build_version"):
        for name in ("version", "minos", "sdk"):
            if name in fields:
                value = num(fields[name])
                check.equal(f"{what} {name}", "n/a" if value == 0 and name == "sdk"
                            else version_text(value), want[name])
        if kind == "build_version":
            check.equal(what + " platform", fields["platform"].lower(), want["platform"])
            check.equal(what + " ntools", int(fields["ntools"]), int(want["ntools"]))
            check.equal(what + " tools", fields["tools"], "macho_build_tool")
            rows, end = zv.elements(INI, t.args("-d", "macho_build_version", "-f", "tools",
                                                "-v", "+", at=at + 8))
            tools = want.get("tool_list", [])
            check.equal(what + " tool count", len(rows), len(tools))
            for i, ((tool, version), ref) in enumerate(zip(rows, tools)):
                check.equal(f"{what} tool {i}", tool.lower(), ref["tool"])
                check.equal(f"{what} tool {i} version", version_text(num(version)),
                            ref["version"])
    else:
        for name in names:
            check.equal(f"{what} {name}", num(fields[name]), int(want[name], 0))


def compare_file(zv, check, t):
    tag, path, data = t.tag, t.ref_file, t.data
    wide = data[:4] in (b"\xfe\xed\xfa\xcf", b"\xcf\xfa\xed\xfe")
    ref = readobj_header(path)
    shown = zv.members(INI, t.args("-d", "macho_header"))
    check.equal(f"{tag} magic", shown["magic"], "++ " + ("MH_MAGIC_64" if wide else "MH_MAGIC"))
    check.equal(f"{tag} cpusubtype", num(shown["cpusubtype"]), ref["CpuSubType"] & 0xFFFFFF)
    check.equal(f"{tag} ncmds", int(shown["ncmds"]), int(ref["NumOfLoadCommands"]))
    check.equal(f"{tag} sizeofcmds", int(shown["sizeofcmds"]), int(ref["SizeOfLoadCommands"]))
    value, names = ref["Flags"]
    check.equal(f"{tag} flags", names_text(shown["flags"], "MH_"), sorted(names))
    check.true(f"{tag} flag names known", set(names) <= HEADER_FLAGS)
    if wide:
        check.equal(f"{tag} reserved", num(shown["reserved"]), ref["Reserved"])
    else:
        check.equal(f"{tag} reserved", shown["reserved"], "absent")
    check.equal(f"{tag} commands", shown["commands"], "macho_load_command")
    # The names of cputype and filetype, against llvm-objdump's header line.
    line = run(["llvm-objdump", "--macho", "--private-headers", path]).splitlines()[3].split()
    check.equal(f"{tag} cputype name", CPU_NAMES.get(shown["cputype"], shown["cputype"]).replace(
        "_", ""), line[1].replace("_", ""))
    caps = num(shown["caps"])
    check.equal(f"{tag} caps", "LIB64" if caps == 0x80 else "0x%02x" % caps, line[3])
    check.equal(f"{tag} filetype name", shown["filetype"], line[4])

    text = zv.run(INI, t.args("-d", "macho_header", "-f", "commands", "-v", "A++"))
    rows = []
    for line in text.splitlines():
        address, _, rest = line.partition(" : ")
        if rest.startswith("[0x"):
            rows.append((int(address, 16), zvfmt.split_instance(rest.partition(" : ")[2])))
    want = objdump_commands(path)
    check.equal(f"{tag} command count", len(rows), min(len(want), MAX_LINES))
    at = 32 if wide else 28
    for i, ((address, row), ref_command) in enumerate(zip(rows, want)):
        check.equal(f"{tag} command {i} address", address, t.base + at)
        compare_command(zv, check, f"{tag} command {i}", t, at, row, ref_command, wide)
        at += struct.unpack_from(t.order + "I", data, at + 4)[0]


def universal_headers(path):
    """llvm-objdump's fat header and its architectures."""
    out = {"archs": []}
    for line in run(["llvm-objdump", "--macho", "--universal-headers", path]).splitlines():
        key, _, value = line.strip().partition(" ")
        if key == "architecture":
            out["archs"].append({})
        elif out["archs"]:
            out["archs"][-1][key] = value
        else:
            out[key] = value
    return out


def compare_universal(zv, check, path, tmp):
    tag = os.path.basename(path)
    data = open(path, "rb").read()
    wide = data[:4] == b"\xca\xfe\xba\xbf"
    ref = universal_headers(path)
    shown = zv.members(INI, ["-d", "macho_fat", path])
    check.equal(f"{tag} magic", shown["magic"], "++ " + ref["fat_magic"])
    check.equal(f"{tag} nfat_arch", int(shown["nfat_arch"]), int(ref["nfat_arch"]))
    check.equal(f"{tag} archs", shown["archs"], "macho_fat_arch")
    rows, end = zv.elements(INI, ["-d", "macho_fat", "-f", "archs", "-v", "+", path])
    check.equal(f"{tag} arch count", len(rows), len(ref["archs"]))
    names = ["cputype", "cpusubtype", "caps", "offset", "size", "align"] + \
        (["reserved"] if wide else []) + ["header"]
    for i, (row, want) in enumerate(zip(rows, ref["archs"])):
        what = f"{tag} arch {i}"
        check.equal(what + " fields", len(row), len(names))
        fields = dict(zip(names, row))
        check.equal(what + " cputype", "CPU_TYPE_" + fields["cputype"], want["cputype"])
        check.equal(what + " caps", num(fields["caps"]), int(want["capabilities"], 16))
        for name in ("offset", "size"):
            check.equal(f"{what} {name}", num(fields[name]), int(want[name]))
        check.equal(f"{what} offset width", len(fields["offset"]), 18 if wide else 10)
        check.equal(what + " align", align_text(num(fields["align"])), want["align"])
        if wide:
            # No reader shows the reserved word.
            check.equal(what + " reserved", num(fields["reserved"]),
                        struct.unpack_from(">I", data, 8 + 32 * i + 28)[0])
        check.equal(what + " header", fields["header"], "macho_header")
        # The slice, read by the others as a file of its own.
        offset, size = int(want["offset"]), int(want["size"])
        slice_file = os.path.join(tmp, f"{tag}.{i}")
        open(slice_file, "wb").write(data[offset:offset + size])
        compare_file(zv, check, Target(path, slice_file, offset))


def big_endian(path, wide):
    """A PowerPC object written here, big-endian: a segment with two
    sections, a symbol table, a UUID and (64-bit) a build version and an
    entry point."""
    o = ">"
    magic, cpu = (0xFEEDFACF, 0x01000012) if wide else (0xFEEDFACE, 18)
    header = 32 if wide else 28
    seg_size = (72 + 2 * 80) if wide else (56 + 2 * 68)
    commands = []
    data_at = 0x400
    sections = b""
    for i, (sect, seg, size, flags) in enumerate([(b"__text", b"__TEXT", 16, 0x80000400),
                                                  (b"__data", b"__DATA", 8, 0)]):
        addr, offset = 0x100 * i, data_at + 0x20 * i
        if wide:
            sections += struct.pack(o + "16s16sQQIIIIIIII", sect, seg, addr, size, offset, 2, 0, 0,
                                    flags, 0, 0, 0)
        else:
            sections += struct.pack(o + "16s16sIIIIIIIII", sect, seg, addr, size, offset, 2, 0, 0,
                                    flags, 0, 0)
    if wide:
        commands.append(struct.pack(o + "II16sQQQQIIII", 0x19, seg_size, b"", 0, 0x200, data_at,
                                    0x40, 7, 5, 2, 0) + sections)
    else:
        commands.append(struct.pack(o + "II16sIIIIIIII", 1, seg_size, b"", 0, 0x200, data_at,
                                    0x40, 7, 5, 2, 0) + sections)
    commands.append(struct.pack(o + "IIIIII", 2, 24, 0x500, 0, 0x500, 4))
    commands.append(struct.pack(o + "II", 0x1B, 24) + bytes(range(1, 17)))
    if wide:
        commands.append(struct.pack(o + "IIIIIIII", 0x32, 32, 1, 0x000B0000, 0x000C0100, 1, 3,
                                    0x000E0006))
        commands.append(struct.pack(o + "IIQQ", 0x80000028, 24, 0x400, 0))
        commands.append(struct.pack(o + "II10I", 0x80000022, 48, 0, 0, 0, 0, 0, 0, 0, 0, 0x504, 4))
        commands.append(struct.pack(o + "IIII", 0x26, 16, 0x508, 4))
        name = b"/usr/lib/libSystem.B.dylib\0\0\0\0\0\0"
        commands.append(struct.pack(o + "IIIIII", 0xC, 24 + len(name), 24, 2, 0x05010200,
                                    0x00010000) + name)
        rpath = b"@loader_path/lib\0\0\0\0"
        commands.append(struct.pack(o + "III", 0x8000001C, 12 + len(rpath), 12) + rpath)
    body = b"".join(commands)
    head = struct.pack(o + "IIIIIII", magic, cpu, 0, 1, len(commands), len(body), 0x2000)
    assert len(head) + 4 + len(body) <= 0x400
    if wide:
        head += struct.pack(o + "I", 0)
    out = head + body
    out += bytes(0x500 - len(out)) + b"\0abc" + bytes(8)
    open(path, "wb").write(out)


def main():
    zv = zvfmt.Zv(sys.argv[1], sys.argv[2])
    check = zvfmt.Check("Mach-O")
    if not all(zvfmt.need_tool(t) for t in ("llvm-readobj", "llvm-objdump")):
        return
    tmp = zvfmt.scratch_dir()
    files = []
    for name, wide in (("ppc.o", False), ("ppc64.o", True)):
        big_endian(os.path.join(tmp, name), wide)
        files.append(os.path.join(tmp, name))
    if zvfmt.need_tool("clang"):
        source = os.path.join(tmp, "prog.c")
        open(source, "w").write("int g = 3;\nint f(int x) { return x + g; }\n"
                                "int main(void) { return f(1); }\n")
        for target in ("x86_64-apple-macos11", "i386-apple-macos10.6", "arm64-apple-macos11"):
            obj = os.path.join(tmp, target + ".o")
            result = subprocess.run(["clang", "--target=" + target, "-O1", "-c", source, "-o",
                                     obj], capture_output=True, text=True)
            if result.returncode == 0:
                files.append(obj)
            else:
                print(f"skipped: clang --target={target}: {result.stderr.strip()[:200]}")
        obj = os.path.join(tmp, "x86_64-apple-macos11.o")
        linker = shutil.which("ld64.lld") or zvfmt.need_tool("ld64.lld-14")
        if linker and obj in files:
            exe = os.path.join(tmp, "prog")
            result = subprocess.run([linker, "-arch", "x86_64", "-platform_version", "macos",
                                     "11.0", "11.0", "-e", "_main", "-o", exe, obj],
                                    capture_output=True, text=True)
            if result.returncode == 0:
                files.append(exe)
            else:
                print(f"skipped: {linker}: {result.stderr.strip()[:200]}")
    for path in files:
        compare_file(zv, check, Target(path))
    lipo = shutil.which("llvm-lipo") or shutil.which("llvm-lipo-14")
    thin = [os.path.join(tmp, t + ".o") for t in ("x86_64-apple-macos11", "arm64-apple-macos11")]
    if lipo and all(f in files for f in thin):
        fat = os.path.join(tmp, "universal")
        subprocess.run([lipo, "-create", *thin, "-output", fat], check=True)
        compare_universal(zv, check, fat, tmp)
        # The same with 64-bit offsets and sizes (FAT_MAGIC_64).
        data = bytearray(open(fat, "rb").read())
        count, = struct.unpack_from(">I", data, 4)
        header = struct.pack(">II", 0xCAFEBABF, count)
        for i in range(count):
            cpu, sub, offset, size, align = struct.unpack_from(">5I", data, 8 + 20 * i)
            header += struct.pack(">IIQQII", cpu, sub, offset, size, align, 0x5A5A0000 + i)
        data[:len(header)] = header
        open(fat + "64", "wb").write(data)
        compare_universal(zv, check, fat + "64", tmp)
        zvfmt.check_mutations(zv, check, INI, [["-d", "macho_fat", "-f", "archs", "-v", "++"]],
                              fat, [(4, 4, "big"), (16, 4, "big"), (20, 4, "big")])
    else:
        print("skipped: llvm-lipo is not installed")
    main_file = files[-1]
    data = open(main_file, "rb").read()
    fields = [(16, 4, "little"), (20, 4, "little"), (32 + 4, 4, "little"), (32 + 64, 4, "little")]
    views = [["-d", "macho_header"], ["-d", "macho_header", "-f", "commands", "-v", "A++"],
             ["-d", "macho_segment_64", "-a", "40", "-f", "sections", "-v", "+"]]
    zvfmt.check_mutations(zv, check, INI, views, main_file, fields)
    check.finish()


if __name__ == "__main__":
    main()
