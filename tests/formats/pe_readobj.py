#!/usr/bin/env python3
"""PE/COFF: the DOS header, the PE headers (PE32 and PE32+), the data
directories and the section table zv prints for executables and DLLs
linked here by lld-link for x86, x86-64 and ARM64, and for COFF objects
of clang, compared with llvm-readobj (and objdump -p for the three fields
llvm-readobj leaves out)."""
import os
import re
import shutil
import struct
import subprocess
import sys

import zvfmt

INI = "examples/pe.ini"
NT = ["-d", "pe_nt", "-a", "pe_nt_header"]
# llvm-readobj's names of the file header and optional header fields.
FILE_HEADER = {"NumberOfSections": "SectionCount", "PointerToSymbolTable": "PointerToSymbolTable",
               "NumberOfSymbols": "SymbolCount", "SizeOfOptionalHeader": "OptionalHeaderSize"}
OPTIONAL = ["MajorLinkerVersion", "MinorLinkerVersion", "SizeOfCode", "SizeOfInitializedData",
            "SizeOfUninitializedData", "AddressOfEntryPoint", "BaseOfCode", "BaseOfData",
            "ImageBase", "SectionAlignment", "FileAlignment", "MajorOperatingSystemVersion",
            "MinorOperatingSystemVersion", "MajorImageVersion", "MinorImageVersion",
            "MajorSubsystemVersion", "MinorSubsystemVersion", "SizeOfImage", "SizeOfHeaders",
            "SizeOfStackReserve", "SizeOfStackCommit", "SizeOfHeapReserve", "SizeOfHeapCommit"]
# objdump -p's names of the fields llvm-readobj does not show.
OBJDUMP = {"Win32VersionValue": "Win32Version", "CheckSum": "CheckSum",
           "LoaderFlags": "LoaderFlags"}
DOS = {"e_cblp": "UsedBytesInTheLastPage", "e_cp": "FileSizeInPages",
       "e_crlc": "NumberOfRelocationItems", "e_cparhdr": "HeaderSizeInParagraphs",
       "e_minalloc": "MinimumExtraParagraphs", "e_maxalloc": "MaximumExtraParagraphs",
       "e_ss": "InitialRelativeSS", "e_sp": "InitialSP", "e_csum": "Checksum",
       "e_ip": "InitialIP", "e_cs": "InitialRelativeCS", "e_lfarlc": "AddressOfRelocationTable",
       "e_ovno": "OverlayNumber", "e_oemid": "OEMid", "e_oeminfo": "OEMinfo",
       "e_lfanew": "AddressOfNewExeHeader"}
DIRECTORIES = ["ExportTable", "ImportTable", "ResourceTable", "ExceptionTable",
               "CertificateTable", "BaseRelocationTable", "Debug", "Architecture", "GlobalPtr",
               "TLSTable", "LoadConfigTable", "BoundImport", "IAT", "DelayImportDescriptor",
               "CLRRuntimeHeader", "Reserved"]
SECTION = ["Name", "VirtualSize", "VirtualAddress", "SizeOfRawData", "PointerToRawData",
           "PointerToRelocations", "PointerToLinenumbers", "NumberOfRelocations",
           "NumberOfLinenumbers", "Characteristics"]
READOBJ_SECTION = {"SizeOfRawData": "RawDataSize", "PointerToLinenumbers": "PointerToLineNumbers",
                   "NumberOfRelocations": "RelocationCount",
                   "NumberOfLinenumbers": "LineNumberCount"}
MAX_LINES = 4096


def readobj(path):
    """llvm-readobj's blocks as nested dicts; a block of flags becomes
    (value, names) and the blocks of a list a list of dicts."""
    text = subprocess.run(["llvm-readobj", "--file-headers", "--sections", path],
                          capture_output=True, text=True, check=True).stdout
    root = {}
    stack = [root]
    for line in text.splitlines():
        line = line.strip()
        if not line:
            continue
        if line in ("}", "]"):
            stack.pop()
            continue
        flags = re.match(r"(\w+) \[ \((0x[0-9A-Fa-f]+)\)$", line)
        if flags:
            entry = (int(flags.group(2), 16), [])
            stack[-1][flags.group(1)] = entry
            stack.append(entry[1])
        elif line.endswith(" [") or line.endswith(" {"):
            key = line[:-2]
            child = [] if line.endswith("[") else {}
            if isinstance(stack[-1], list):
                stack[-1].append(child)
            else:
                stack[-1][key] = child
            stack.append(child)
        elif isinstance(stack[-1], list):
            stack[-1].append(line.split(" (")[0])
        else:
            key, _, value = line.partition(": ")
            stack[-1][key] = value
    return root


def objdump_fields(path):
    out = {}
    if not shutil.which("objdump"):
        return out
    text = subprocess.run(["objdump", "-p", path], capture_output=True, text=True).stdout
    for line in text.splitlines():
        words = line.split()
        if len(words) == 2 and words[0] in OBJDUMP.values():
            out[words[0]] = int(words[1], 16)
    return out


def member_pairs(zv, args):
    out = []
    for line in zv.run(INI, args).splitlines():
        name, sep, value = line.partition(" : ")
        if sep:
            out.append((name.rstrip(), value))
    return out


def present(check, tag, pairs):
    shown, absent = {}, set()
    for name, value in pairs:
        if value == "absent":
            absent.add(name)
        else:
            check.true(f"{tag} {name} shown once", name not in shown)
            shown[name] = value
    return shown, absent


def num(text):
    return int(text.replace("++ ", ""), 0)


def flag_names(text, prefix):
    return set() if text == "0" else {prefix + w for w in text.split("|") if not w.startswith("0x")}


def compare_flags(check, what, text, want, prefix):
    value, names = want
    check.equal(what + " names", flag_names(text, prefix), set(names))
    # Bits without a name show as a number; the reader names every bit set.
    rest = sum(int(w, 16) for w in text.split("|") if w.startswith("0x"))
    check.true(f"{what} has only named bits besides {rest:#x}", rest == 0)


def compare_sections(zv, check, tag, args, path, ref, table):
    rows, end = zvfmt.Zv.elements(zv, INI, args + ["-f", "sections", "-v", "+", path])
    sections = ref.get("Sections", [])
    count = min(len(sections), MAX_LINES)
    check.equal(f"{tag} section rows", len(rows), count)
    if not sections:
        check.equal(f"{tag} empty section table", end, "no elements")
    data = open(path, "rb").read()
    for i, (row, want) in enumerate(zip(rows, sections)):
        what = f"{tag} section {i}"
        check.equal(what + " fields", len(row), len(SECTION))
        fields = dict(zip(SECTION, row))
        raw = data[table + 40 * i:table + 40 * i + 8]
        text, ended = zvfmt.quoted(fields["Name"])
        check.equal(what + " Name", text, zvfmt.printable(raw.split(b"\0")[0]))
        check.equal(what + " Name bytes", want["Name"].split("(")[1].rstrip(")"),
                    " ".join("%02X" % b for b in raw))
        check.equal(what + " Name ends", ended, b"\0" in raw)
        for name in SECTION[1:-1]:
            check.equal(f"{what} {name}", num(fields[name]),
                        int(want[READOBJ_SECTION.get(name, name)], 0))
        value, names = want["Characteristics"]
        shown = fields["Characteristics"]
        check.equal(what + " Characteristics",
                    flag_names(shown, "IMAGE_SCN_"), set(names))


def compare_file_header(check, tag, shown, ref):
    header = ref["ImageFileHeader"]
    machine = header["Machine"]
    check.equal(f"{tag} Machine", "IMAGE_FILE_MACHINE_" + shown["Machine"], machine.split()[0])
    check.equal(f"{tag} TimeDateStamp", num(shown["TimeDateStamp"]),
                int(header["TimeDateStamp"].split("(")[1].rstrip(")"), 16))
    for name, key in FILE_HEADER.items():
        check.equal(f"{tag} {name}", num(shown[name]), int(header[key], 0))
    compare_flags(check, f"{tag} Characteristics", shown["Characteristics"],
                  header["Characteristics"], "IMAGE_FILE_")


def compare_image(zv, check, path):
    tag = os.path.basename(path)
    data = open(path, "rb").read()
    ref = readobj(path)
    lfanew, = struct.unpack_from("<I", data, 0x3C)

    shown, absent = present(check, tag + " dos", member_pairs(zv, ["-d", "pe_dos", path]))
    dos = ref["DOSHeader"]
    check.equal(f"{tag} e_magic", shown["e_magic"], '++ "' + dos["Magic"] + '"')
    for name, key in DOS.items():
        check.equal(f"{tag} {name}", num(shown[name]), int(dos[key], 0))
    # No reader shows the reserved words: they are compared with the bytes.
    for name, at, n in (("e_res", 0x1C, 4), ("e_res2", 0x28, 10)):
        words = struct.unpack_from("<%dH" % n, data, at)
        check.equal(f"{tag} {name}", shown[name], "[" + ",".join("0x%04x" % w for w in words) + "]")
    check.equal(f"{tag} nt", shown["nt"], "pe_nt")

    shown, absent = present(check, tag, member_pairs(zv, NT + [path]))
    check.equal(f"{tag} Signature", shown["Signature"], '++ "PE.."')
    compare_file_header(check, tag, shown, ref)
    opt = ref["ImageOptionalHeader"]
    wide = int(opt["Magic"], 16) == 0x20B
    check.equal(f"{tag} Magic", shown["Magic"], "PE32+" if wide else "PE32")
    for name in OPTIONAL:
        if name == "BaseOfData" and wide:
            check.true(f"{tag} BaseOfData absent", name in absent and name not in shown)
            continue
        check.equal(f"{tag} {name}", num(shown[name]), int(opt[name], 0))
    for name in ("ImageBase", "SizeOfStackReserve", "SizeOfStackCommit", "SizeOfHeapReserve",
                 "SizeOfHeapCommit"):
        check.true(f"{tag} {name} of the other kind absent", name in absent)
    check.equal(f"{tag} ImageBase width", len(shown["ImageBase"]), 18 if wide else 10)
    check.equal(f"{tag} Subsystem", "IMAGE_SUBSYSTEM_" + shown["Subsystem"],
                opt["Subsystem"].split()[0])
    compare_flags(check, f"{tag} DllCharacteristics", shown["DllCharacteristics"],
                  opt["Characteristics"], "IMAGE_DLL_CHARACTERISTICS_")
    for name, value in objdump_fields(path).items():
        zv_name = [k for k, v in OBJDUMP.items() if v == name][0]
        check.equal(f"{tag} {zv_name}", num(shown[zv_name]), value)
    count = int(opt["NumberOfRvaAndSize"])
    check.equal(f"{tag} NumberOfRvaAndSizes", int(shown["NumberOfRvaAndSizes"]), count)
    check.equal(f"{tag} DataDirectory", shown["DataDirectory"], "pe_data_directory")
    check.equal(f"{tag} sections", shown["sections"], "pe_section")

    rows, end = zv.elements(INI, NT + ["-f", "DataDirectory", "-v", "+", path])
    directory = opt.get("DataDirectory", {})
    check.equal(f"{tag} data directories", len(rows), min(count, len(DIRECTORIES)))
    if not count:
        check.equal(f"{tag} no data directories", end, "no elements")
    for i, row in enumerate(rows):
        name = DIRECTORIES[i]
        check.equal(f"{tag} {name}", [num(v) for v in row],
                    [int(directory[name + "RVA"], 16), int(directory[name + "Size"], 16)])
    table = lfanew + 24 + int(shown["SizeOfOptionalHeader"])
    compare_sections(zv, check, tag, NT, path, ref, table)


def compare_object(zv, check, path):
    tag = os.path.basename(path)
    ref = readobj(path)
    shown, absent = present(check, tag, member_pairs(zv, ["-d", "pe_coff", path]))
    check.equal(f"{tag} absent fields", absent, set())
    compare_file_header(check, tag, shown, ref)
    check.equal(f"{tag} sections", shown["sections"], "pe_section")
    compare_sections(zv, check, tag, ["-d", "pe_coff"], path, ref,
                     20 + int(shown["SizeOfOptionalHeader"]))


def build(cmd):
    result = subprocess.run(cmd, capture_output=True, text=True)
    if result.returncode != 0:
        print(f"skipped: {' '.join(cmd)} failed: {result.stderr.strip()[:200]}")
    return result.returncode == 0


def main():
    zv = zvfmt.Zv(sys.argv[1], sys.argv[2])
    check = zvfmt.Check("PE")
    if not (zvfmt.need_tool("llvm-readobj") and zvfmt.need_tool("clang")):
        return
    linker = zvfmt.need_tool("lld-link")
    tmp = zvfmt.scratch_dir()
    source = os.path.join(tmp, "prog.c")
    open(source, "w").write("int g = 5;\nconst char msg[] = \"hello\";\n"
                            "__declspec(dllexport) int f(int x) { return x + g; }\n"
                            "int mainCRTStartup(void) { return f(msg[0]); }\n")
    images, objects = [], []
    for target, machine in (("x86_64", "x64"), ("i686", "x86"), ("aarch64", "arm64")):
        obj = os.path.join(tmp, target + ".obj")
        if not build(["clang", "--target=" + target + "-pc-windows-msvc", "-O1", "-c",
                      "-mno-incremental-linker-compatible", source, "-o", obj]):
            continue
        objects.append(obj)
        if not linker:
            continue
        link = ["lld-link", "/brepro", "/nodefaultlib", "/machine:" + machine, obj]
        exe, dll = os.path.join(tmp, target + ".exe"), os.path.join(tmp, target + ".dll")
        if build(link + ["/entry:mainCRTStartup", "/subsystem:console", "/out:" + exe]):
            images.append(exe)
        if build(link + ["/dll", "/noentry", "/out:" + dll]):
            images.append(dll)
    main_file = os.path.join(tmp, "x86_64.exe")
    if main_file in images:
        # Fewer data directories than the usual 16.
        data = bytearray(open(main_file, "rb").read())
        lfanew, = struct.unpack_from("<I", data, 0x3C)
        struct.pack_into("<I", data, lfanew + 24 + 108, 6)
        short = os.path.join(tmp, "short.exe")
        open(short, "wb").write(data)
        images.append(short)
    for path in images:
        compare_image(zv, check, path)
    for path in objects:
        compare_object(zv, check, path)
    views = [["-d", "pe_dos"], NT, NT + ["-f", "DataDirectory", "-v", "+"],
             NT + ["-f", "sections", "-v", "+"], ["-d", "pe_coff", "-f", "sections"]]
    if main_file in images:
        data = open(main_file, "rb").read()
        lfanew, = struct.unpack_from("<I", data, 0x3C)
        fields = [(0x3C, 4, "little"), (lfanew + 6, 2, "little"), (lfanew + 20, 2, "little"),
                  (lfanew + 24, 2, "little"), (lfanew + 24 + 108, 4, "little")]
        zvfmt.check_mutations(zv, check, INI, views, main_file, fields)
    elif objects:
        fields = [(2, 2, "little"), (8, 4, "little"), (16, 2, "little")]
        zvfmt.check_mutations(zv, check, INI, views, objects[0], fields)
    check.finish()


if __name__ == "__main__":
    main()
