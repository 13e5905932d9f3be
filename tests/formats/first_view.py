#!/usr/bin/env python3
"""The first view of zv.ini: the format marks, the magic name and the dump
rows zv prints for files of many kinds. Which formats a file is comes from
file(1) and python's readers of the same files; the magic and the dump rows
are compared with the file's bytes."""
import bz2
import contextlib
import gzip
import lzma
import math
import os
import random
import re
import sqlite3
import struct
import subprocess
import sys
import tarfile
import urllib.request
import wave
import zipfile
import zlib

import zvfmt


def py_zip(path):
    """A ZIP whose first local entry starts the file (the entry shows the
    local entries from 0: an archive after other data, or one without
    entries, has none there)."""
    try:
        with zipfile.ZipFile(path) as z:
            offsets = [info.header_offset for info in z.infolist()]
        return bool(offsets) and min(offsets) == 0
    except (zipfile.BadZipFile, OSError, EOFError):
        return False


def py_tar(path):
    try:
        with tarfile.open(path, "r:") as t:
            return bool(t.getmembers())
    except (tarfile.TarError, OSError, EOFError):
        return False


def py_sqlite(path):
    # sqlite3 takes a file shorter than a header for an empty database.
    if os.path.getsize(path) < 100:
        return None
    try:
        uri = "file:" + urllib.request.pathname2url(path) + "?mode=ro"
        with contextlib.closing(sqlite3.connect(uri, uri=True)) as db:
            db.execute("select count(*) from sqlite_master").fetchone()
        return True
    except sqlite3.DatabaseError:
        return False


def py_gzip(path):
    # gzip reads an empty file as an empty stream.
    if os.path.getsize(path) == 0:
        return None
    try:
        with gzip.open(path) as f:
            f.read()
        return True
    except (OSError, EOFError, zlib.error):
        return False


def py_wave(path):
    # wave reads only the WAVE kind of RIFF: it cannot tell about the others.
    try:
        with wave.open(path):
            return True
    except (wave.Error, EOFError, OSError):
        return None


def fat_first(first, _all):
    return first.startswith("DOS/MBR boot sector") and \
        re.search(r", FAT \((12|16|32) bit\)", first) is not None


def gpt_any(_first, every):
    # file names a GPT only among its further matches (-k): its first one
    # is the protective MBR.
    return re.search(r"(^|- ) *GPT partition table", every) is not None


def tar_first(first, _all):
    # file takes an archive for V7 from the look of its fields, whatever
    # its checksum says: tar and tarfile then decide.
    if first.startswith("tar archive (V7)"):
        return None
    return first.startswith(("POSIX tar archive", "tar archive"))


def zip_first(first, _all):
    # file names the formats built on ZIP by their own names (EPUB,
    # OpenDocument, ...): there zipfile decides.
    return True if re.match(r"Zip archive data, |Java archive data", first) else None


def first_is(pattern):
    """Whether file's first match begins so (a regular expression)."""
    return lambda first, _all: re.match(pattern, first) is not None


# The entries of the first view: title, the def it points to, whether file(1)
# says the file is of that format (from its first match and from all of
# them), and a python reader of the format; each reader answers True, False,
# or None when it cannot tell. file decides where it tells, python's reader
# where file cannot, and both must agree where both tell.
ENTRIES = [
    ("ELF64 header", "elf64_ehdr", first_is(r"ELF 64-bit LSB"), None),
    ("ELF32 header", "elf32_ehdr", first_is(r"ELF 32-bit LSB"), None),
    ("ELF64 BE header", "elf64be_ehdr", first_is(r"ELF 64-bit MSB"), None),
    ("ELF32 BE header", "elf32be_ehdr", first_is(r"ELF 32-bit MSB"), None),
    ("PNG chunks", "png_chunk", first_is(r"PNG image data"), None),
    # A jar (first entry META-INF/) and an EPUB (first entry mimetype) are
    # ZIPs. An archive without entries has no local entry to show.
    ("ZIP entries", "zip_local", zip_first, py_zip),
    ("tar header", "tar_header", tar_first, py_tar),
    # A FAT volume's boot sector and a GPT disk's protective MBR end with the
    # boot signature, and file calls both a DOS/MBR boot sector (naming the
    # FAT in that match and the GPT in a further one): they are MBRs too.
    ("MBR", "mbr", first_is(r"DOS/MBR boot sector"), None),
    ("GPT", "gpt", gpt_any, None),
    ("FAT boot sector", "fat", fat_first, None),
    ("ext2/3/4 superblock", "ext2", first_is(r"Linux rev \d+\.\d+ ext[234] filesystem data"), None),
    ("SQLite header", "sqlite", first_is(r"SQLite 3\.x database"), py_sqlite),
    # pcapng is another format ("pcapng capture file").
    ("pcap packets", "pcap", first_is(r"pcap capture file"), None),
    ("WebAssembly sections", "wasm", first_is(r"WebAssembly \(wasm\) binary module"), None),
    ("gzip member", "gzip", first_is(r"gzip compressed data"), py_gzip),
    # The def reads the "new" ASCII formats; the portable (odc) and binary
    # ones have headers of their own.
    ("cpio entries", "cpio", first_is(r"ASCII cpio archive \(SVR4 with (no )?CRC\)"), None),
    # A Mach-O universal binary begins with the same magic.
    ("Java class", "jclass", first_is(r"compiled Java class data"), None),
    ("BMP", "bmp", first_is(r"PC bitmap"), None),
    ("GIF", "gif", first_is(r"GIF image data"), None),
    # An icon may hold a PNG image, which file names after the icon: the
    # file is no PNG.
    ("ICO/CUR", "ico", first_is(r"MS Windows (icon|cursor) resource"), None),
    ("JPEG", "jpeg", first_is(r"JPEG image data"), None),
    # RIFX, the big-endian kind, has sizes of the other order.
    ("RIFF", "riff", first_is(r"RIFF \(little-endian\) data"), py_wave),
    ("PE headers", "pe_dos", first_is(r"PE32\+? executable"), None),
    # file names a universal binary "Mach-O universal binary"; the other
    # Mach-O files begin "Mach-O " and their width or byte order.
    ("Mach-O header", "macho_header", first_is(r"Mach-O (?!universal)"), None),
    ("Mach-O universal", "macho_fat", first_is(r"Mach-O universal binary"), None),
]

SIGNATURES = [(b"\x7fELF", "ELF"), (b"\x89PNG", "PNG"), (b"PK\3\4", "ZIP"), (b"PK\5\6", "ZIP (empty)"),
              (b"GIF8", "GIF"), (b"%PDF", "PDF"), (b"\xfd7zX", "xz"), (b"\x28\xb5\x2f\xfd", "zstd"),
              (b"7z\xbc\xaf", "7z"), (b"RIFF", "RIFF"), (b"SQLi", "SQLite"),
              (b"\xcf\xfa\xed\xfe", "Mach-O 64"), (b"\xca\xfe\xba\xbe", "Java class"),
              (b"\x1f\x8b", "gzip"), (b"BZh", "bzip2"), (b"\xff\xd8\xff", "JPEG"), (b"MZ", "DOS/PE"),
              (b"#!", "script")]
MARK = re.compile(r"(\+\+|--) 0x[0-9a-f]+->(\S+)$")


def expected_magic(head):
    for prefix, name in SIGNATURES:
        if len(head) >= 4 and head.startswith(prefix):
            return name
    if len(head) < 4:
        return "???"
    value = int.from_bytes(head[:4], "big")
    return "0x%x" % value if value else "0"


def file_says(tool, path):
    """file's first match and all its matches, or None without file."""
    if tool is None:
        return None
    first = subprocess.run([tool, "-b", path], capture_output=True, text=True, check=True).stdout
    every = subprocess.run([tool, "-k", "-b", path], capture_output=True, text=True, check=True).stdout
    return first.strip(), every.replace("\\012", "\n")


def compare_marks(check, tag, path, shown, said):
    titles = [name for name, value in shown.items() if MARK.match(value)]
    check.equal(f"{tag} entries", titles, [entry[0] for entry in ENTRIES])
    for title, defn, by_file, by_python in ENTRIES:
        python = by_python(path) if by_python else None
        told = by_file(*said) if said else None
        fits = python if told is None else told
        if told is not None and python is not None:
            check.true(f"{tag} {title}: file says {told}, python's reader {python}", python == told)
        match = MARK.match(shown.get(title, ""))
        if match is None:
            check.true(f"{tag} {title}: no mark in {shown.get(title)!r}", False)
            continue
        check.equal(f"{tag} {title} def", match[2], defn)
        if fits is not None:
            check.equal(f"{tag} {title}", match[1], "++" if fits else "--")


def compare(zv, check, file_tool, path):
    tag = os.path.basename(path)
    data = open(path, "rb").read()
    env = {"ZVINCLUDE": zv.src}
    shown = zv.members("zv.ini", [path], env)
    compare_marks(check, tag, path, shown, file_says(file_tool, path))
    check.equal(f"{tag} magic", shown["magic"], expected_magic(data))
    rows = min(4096, math.ceil(len(data) / 16))
    check.equal(f"{tag} dump", shown["dump"], ("" if rows == 1 else "%d " % rows) + "zv_row")
    out = zv.run("zv.ini", ["-v", "+", "-f", "dump", path], env).splitlines()
    dumped = [line.partition(" : ")[2] for line in out if line.startswith("[0x")]
    check.equal(f"{tag} dump rows", len(dumped), rows)
    for i, row in enumerate(dumped[:rows]):
        part = data[16 * i:16 * i + 16]
        unread = "???" if len(part) < 16 else ""
        want = '{@%s%s,"%s%s}' % (part.hex(), unread, zvfmt.printable(part),
                                  unread if unread else '"')
        check.equal(f"{tag} dump row {i}", row, want)


def run_tool(args, cwd, **kwargs):
    """Runs a tool that makes a sample; False (and a message) when it fails."""
    kwargs.setdefault("stdout", subprocess.PIPE)
    result = subprocess.run(args, cwd=cwd, stderr=subprocess.PIPE, **kwargs)
    if result.returncode != 0:
        print(f"skipped: {' '.join(args)} failed: {result.stderr.decode(errors='replace').strip()[:200]}")
    return result.returncode == 0


def tiny_png(zv, tmp):
    path = os.path.join(tmp, "tiny.png")
    subprocess.run([sys.executable, os.path.join(zv.src, "examples/data/make_png.py"), path], check=True)
    return open(path, "rb").read()


def v7_tar(path, zv):
    """A v7 archive (no magic: only its checksum tells) made from a ustar
    one, and a copy whose checksum does not hold."""
    with tarfile.open(path, "w", format=tarfile.USTAR_FORMAT) as t:
        t.add(os.path.join(zv.src, "examples/data/make_mbr.py"), "mbr.py")
    data = bytearray(open(path, "rb").read())
    data[257:500] = bytes(243)
    data[148:156] = b" " * 8
    data[148:156] = b"%06o\0 " % sum(data[:512])
    bad = bytearray(data)
    bad[0] ^= 1
    return bytes(data), bytes(bad)


def python_samples(zv, tmp):
    """Samples written with python's standard modules and struct: a dict of
    name to bytes (None when the file is already written)."""
    rng = random.Random(7)
    png = tiny_png(zv, tmp)
    made = {"text.gz": gzip.compress(b"hello\n" * 10, mtime=0), "text.bz2": bz2.compress(b"hello\n"),
            "text.xz": lzma.compress(b"hello\n"), "run.sh": b"#!/usr/bin/env sh\necho hi\n",
            "stub.exe": b"MZ\x90\0" + bytes(60), "odd": b"\x01\x02\x03\x04\x05", "one": b"Z",
            "big.bin": bytes(range(256)) * 300, "empty": b"", "text.txt": b"plain words\n" * 40,
            "random.bin": bytes(rng.randrange(256) for _ in range(4096)),
            "doc.pdf": b"%PDF-1.4\n%\xe2\xe3\xcf\xd3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n",
            "tiny.png": None}
    made["fat.macho"] = struct.pack(">II", 0xCAFEBABE, 2) + struct.pack(">iiIII", 7, 3, 4096, 4096, 12) + \
        struct.pack(">iiIII", 0x01000007, 3, 8192, 4096, 12) + bytes(8192)
    for flags in [[], ["be"], ["32"], ["32", "be"]]:
        name = "elf" + "".join(flags)
        subprocess.run([sys.executable, os.path.join(zv.src, "examples/data/make_elf.py"),
                        os.path.join(tmp, name)] + flags, check=True)
        made[name] = None
    subprocess.run([sys.executable, os.path.join(zv.src, "examples/data/make_mbr.py"),
                    os.path.join(tmp, "disk.img")], check=True)
    made["disk.img"] = None
    with zipfile.ZipFile(os.path.join(tmp, "a.zip"), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("x", "y" * 100)
        z.writestr("dir/z", "")
    with zipfile.ZipFile(os.path.join(tmp, "book.epub"), "w") as z:
        z.writestr("mimetype", "application/epub+zip")
        z.writestr("META-INF/container.xml", "<container/>\n", zipfile.ZIP_DEFLATED)
    with zipfile.ZipFile(os.path.join(tmp, "none.zip"), "w"):
        pass
    zipped = open(os.path.join(tmp, "a.zip"), "rb").read()
    made["after.zip"] = b"a text before the archive\n" * 3 + zipped
    for fmt, name in [(tarfile.USTAR_FORMAT, "a.tar"), (tarfile.GNU_FORMAT, "gnu.tar"),
                      (tarfile.PAX_FORMAT, "pax.tar")]:
        with tarfile.open(os.path.join(tmp, name), "w", format=fmt) as t:
            t.add(os.path.join(zv.src, "examples/data/make_mbr.py"), "a long directory name/" * 6 + "mbr.py")
        made[name] = None
    made["v7.tar"], made["v7-bad-sum.tar"] = v7_tar(os.path.join(tmp, "short.tar"), zv)
    with tarfile.open(os.path.join(tmp, "a.tar.gz"), "w:gz", format=tarfile.USTAR_FORMAT) as t:
        t.add(os.path.join(zv.src, "examples/data/make_mbr.py"), "mbr.py")
    with sqlite3.connect(os.path.join(tmp, "py.db")) as db:
        db.execute("create table t(a, b)")
        db.execute("insert into t values (1, 'x')")
    db.close()
    made["le.pcap"] = struct.pack("<IHHiIII", 0xA1B2C3D4, 2, 4, 0, 0, 65535, 1) + \
        struct.pack("<IIII", 1, 2, 4, 4) + b"abcd"
    made["be-ns.pcap"] = struct.pack(">IHHiIII", 0xA1B23C4D, 2, 4, 0, 0, 65535, 101) + \
        struct.pack(">IIII", 1, 2, 4, 4) + b"abcd"
    made["capture.pcapng"] = struct.pack("<IIIHHqI", 0x0A0D0D0A, 28, 0x1A2B3C4D, 1, 0, -1, 28)
    made["min.wasm"] = b"\0asm\1\0\0\0" + b"\x01\x04\x01\x60\0\0"
    with wave.open(os.path.join(tmp, "sound.wav"), "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(8000)
        w.writeframes(struct.pack("<8h", *range(-4, 4)))
    wave_body = b"WAVE" + b"fmt " + struct.pack(">IHHIIHH", 16, 1, 1, 8000, 16000, 2, 16) + \
        b"data" + struct.pack(">I", 4) + bytes(4)
    made["sound.rifx"] = b"RIFX" + struct.pack(">I", len(wave_body)) + wave_body
    pixels = bytes([0, 0, 255] * 2 + [0, 0]) * 2
    core = struct.pack("<IHHHH", 12, 2, 2, 1, 24)
    made["os2.bmp"] = b"BM" + struct.pack("<IHHI", 26 + len(pixels), 0, 0, 26) + core + pixels
    gif = b"GIF87a" + struct.pack("<HHBBB", 1, 1, 0x80, 0, 0) + bytes([0, 0, 0, 255, 255, 255])
    made["dot.gif"] = gif + b"," + struct.pack("<HHHHB", 0, 0, 1, 1, 0) + b"\x02\x02\x44\x01\0;"
    made["png.ico"] = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHII", 1, 1, 0, 0, 1, 32, len(png), 22) + png
    bmp = struct.pack("<IiiHHIIiiII", 40, 1, 2, 1, 1, 0, 8, 0, 0, 2, 0) + bytes([0, 0, 0, 0, 255, 255, 255, 0])
    bmp += bytes([0x80, 0, 0, 0]) + bytes(4)
    made["arrow.cur"] = struct.pack("<HHH", 0, 2, 1) + struct.pack("<BBBBHHII", 1, 1, 2, 0, 0, 0, len(bmp), 22) + bmp
    for name, data in made.items():
        if data is not None:
            open(os.path.join(tmp, name), "wb").write(data)
    return sorted(made) + ["a.zip", "book.epub", "none.zip", "a.tar.gz", "py.db", "sound.wav"]


def tool_samples(tmp):
    """Samples made by standard tools that are installed: their names."""
    names = []
    with open(os.path.join(tmp, "hello.txt"), "w") as f:
        f.write("hello from a tool\n" * 20)

    def make(tool, name, args, **kwargs):
        path = zvfmt.need_tool(tool)
        if path and run_tool([path] + args, tmp, **kwargs):
            names.append(name)

    make("zip", "tool.zip", ["-q", "-X", "tool.zip", "hello.txt"])
    for fmt in ["v7", "gnu", "posix"]:
        make("tar", f"{fmt}-tool.tar", [f"--format={fmt}", "-cf", f"{fmt}-tool.tar", "hello.txt"])
    make("gzip", "tool.gz", ["-k", "-n", "-S", ".gz", "hello.txt"])
    if "tool.gz" in names:
        os.rename(os.path.join(tmp, "hello.txt.gz"), os.path.join(tmp, "tool.gz"))
    for fmt in ["newc", "crc", "odc", "bin"]:
        with open(os.path.join(tmp, f"{fmt}.cpio"), "wb") as out:
            make("cpio", f"{fmt}.cpio", ["-o", "--quiet", "-H", fmt], input=b"hello.txt\n", stdout=out)
    make("sqlite3", "tool.db", ["tool.db", "create table t(a); insert into t values (42);"])
    for name, args in [("fat12", ["-F", "12"]), ("fat16", ["-F", "16"]), ("fat32", ["-F", "32"]),
                       ("fat12-4k", ["-F", "12", "-S", "4096", "-f", "1"])]:
        size = "34000" if name == "fat32" else "16384"
        make("mkfs.fat", f"{name}.img", ["--invariant", "-C"] + args + [f"{name}.img", size])
    for kind in ["ext2", "ext3", "ext4"]:
        make("mke2fs", f"{kind}.img", ["-q", "-F", "-t", kind, f"{kind}.img", "4M"],
             env=dict(os.environ, E2FSPROGS_FAKE_TIME="1600000000"))
    for name in ["sgdisk.img", "sfdisk-gpt.img", "sfdisk-dos.img"]:
        with open(os.path.join(tmp, name), "wb") as f:
            f.truncate(2 << 20)
    make("sgdisk", "sgdisk.img", ["-o", "-n", "1:0:0", "sgdisk.img"])
    make("sfdisk", "sfdisk-gpt.img", ["-q", "sfdisk-gpt.img"], input=b"label: gpt\nstart=2048\n")
    make("sfdisk", "sfdisk-dos.img", ["-q", "sfdisk-dos.img"], input=b"label: dos\nstart=2048, type=83\n")
    with open(os.path.join(tmp, "m.wat"), "w") as f:
        f.write('(module (func (export "f") (result i32) i32.const 7))\n')
    make("wat2wasm", "m.wasm", ["m.wat", "-o", "m.wasm"])
    with open(os.path.join(tmp, "Hi.java"), "w") as f:
        f.write("class Hi { int x = 3; }\n")
    make("javac", "Hi.class", ["-d", ".", "Hi.java"])
    if "Hi.class" in names:
        make("jar", "hi.jar", ["cf", "hi.jar", "Hi.class"])
    with open(os.path.join(tmp, "hex.txt"), "w") as f:
        f.write("0000 00 11 22 33 44 55 66 77 88 99 aa bb 08 00 45 00\n")
    make("text2pcap", "tool.pcap", ["-q", "-F", "pcap", "hex.txt", "tool.pcap"])
    make("text2pcap", "tool.pcapng", ["-q", "-F", "pcapng", "hex.txt", "tool.pcapng"])
    for ext in ["png", "gif", "bmp", "jpg", "ico", "webp"]:
        make("convert", f"convert.{ext}", ["-size", "5x3", "gradient:red-blue", f"convert.{ext}"])
    make("gifsicle", "gifsicle.gif", ["-O2", "--comment", "hi", "dot.gif", "-o", "gifsicle.gif"])
    with open(os.path.join(tmp, "f.c"), "w") as f:
        f.write("int f(void) { return 7; }\n")
    make("clang", "f.macho.o", ["--target=x86_64-apple-darwin", "-c", "f.c", "-o", "f.macho.o"])
    make("clang", "f.macho32.o", ["--target=i386-apple-darwin", "-c", "f.c", "-o", "f.macho32.o"])
    make("clang", "f.coff.o", ["--target=x86_64-pc-windows-msvc", "-c", "f.c", "-o", "f.coff.o"])
    if "f.coff.o" in names:
        make("ld.lld", "f.exe", ["-flavor", "link", "/dll", "/noentry", "/out:f.exe", "f.coff.o"])
    return names


def main():
    zv = zvfmt.Zv(sys.argv[1], sys.argv[2])
    check = zvfmt.Check("first view")
    tmp = zvfmt.scratch_dir()
    file_tool = zvfmt.need_tool("file")
    names = python_samples(zv, tmp) + tool_samples(tmp)
    for name in names:
        compare(zv, check, file_tool, os.path.join(tmp, name))
    if os.path.exists("/bin/true"):
        compare(zv, check, file_tool, os.path.realpath("/bin/true"))
    check.finish()


if __name__ == "__main__":
    main()
