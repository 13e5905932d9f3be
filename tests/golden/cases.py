"""The golden print-outs: each case is a name (that of its file under
expected/), the initialisation file and the arguments after it. zv runs in a
directory that holds the data files of make_data.py, zv.ini and examples/,
so every path in a case is relative to it."""

ELF_FILES = ["elf64", "elf32", "elf64be", "elf32be"]


def elf_views(defs, data, extra=()):
    """The file header, the program headers and the section headers of one
    class and byte order, as a user starts on them."""
    prefix = list(extra)
    return [
        (f"{defs}_ehdr", prefix + ["-p", "-d", f"{defs}_ehdr", data]),
        (f"{defs}_phdr.list", prefix + ["-p", "-d", f"{defs}_phdr", "-a", "elf_phdrs", "-f", "next", data]),
        (f"{defs}_shdr.list", prefix + ["-p", "-d", f"{defs}_shdr", "-a", "elf_shdrs", "-f", "next", data]),
    ]


def elf_cases():
    ini = "examples/elf.ini"
    cases = []
    for data in ELF_FILES:
        cases += [(f"elf.{data}.{view}", ini, args) for view, args in elf_views(data, data)]
    # -D ELF_BE makes the plain names big-endian: the same files through them,
    # and a little-endian file read the wrong way round.
    for defs, data in [("elf64", "elf64be"), ("elf32", "elf32be"), ("elf64", "elf64")]:
        cases += [(f"elf.ELF_BE.{data}.{view}", ini, args)
                  for view, args in elf_views(defs, data, ["-D", "ELF_BE"])]
    cases += [
        # A def of another class or byte order than the file's.
        ("elf.elf32.elf64_ehdr", ini, ["-p", "-d", "elf64_ehdr", "elf32"]),
        ("elf.elf64be.elf64_ehdr", ini, ["-p", "-d", "elf64_ehdr", "elf64be"]),
        ("elf.elf64.elf32be_phdr.list", ini,
         ["-p", "-d", "elf32be_phdr", "-a", "elf_phdrs", "-f", "next", "elf64"]),
        # One entry of each table, as members.
        ("elf.elf64.elf64_phdr", ini, ["-p", "-d", "elf64_phdr", "-a", "elf_phdrs", "elf64"]),
        ("elf.elf64.elf64_shdr", ini, ["-p", "-d", "elf64_shdr", "-a", "elf_shdrs", "elf64"]),
        ("elf.elf32be.elf32be_shdr.second", ini,
         ["-p", "-d", "elf32be_shdr", "-a", "elf_shdrs + 40", "elf32be"]),
        # Deeper: one more level of detail, the fields a pointer or a name
        # leads to, and the columns and index styles of the view flags.
        ("elf.elf64.elf64_ehdr.e_phoff", ini, ["-p", "-v", "+", "-d", "elf64_ehdr", "-f", "e_phoff", "elf64"]),
        ("elf.elf32.elf32_ehdr.e_shoff", ini, ["-p", "-v", "+", "-d", "elf32_ehdr", "-f", "e_shoff", "elf32"]),
        ("elf.elf64.elf_name", ini, ["-p", "-d", "elf_name", "-a", "elf_shstrtab + 1", "elf64"]),
        ("elf.elf64.elf64_ehdr.ei_mag", ini, ["-p", "-d", "elf64_ehdr", "-f", "ei_mag", "elf64"]),
        ("elf.elf64.elf64_shdr.name", ini,
         ["-p", "-v", "+", "-d", "elf64_shdr", "-a", "elf_shdrs + 64", "-f", "name", "elf64"]),
        ("elf.elf64.elf64_shdr.list.detail", ini,
         ["-p", "-v", "+", "-d", "elf64_shdr", "-a", "elf_shdrs", "-f", "next", "elf64"]),
        ("elf.elf64.elf64_phdr.list.columns", ini,
         ["-p", "-v", "AOLd", "-d", "elf64_phdr", "-a", "elf_phdrs", "-f", "next", "elf64"]),
        ("elf.elf32.elf32_phdr.list.no-index", ini,
         ["-p", "-v", "I", "-d", "elf32_phdr", "-a", "elf_phdrs", "-f", "next", "elf32"]),
        ("elf.elf64.elf64_ehdr.columns", ini, ["-p", "-v", "AOL", "-d", "elf64_ehdr", "elf64"]),
        # The file placed elsewhere than 0.
        ("elf.placed.elf64_ehdr", ini,
         ["-p", "-S", "elf_base=0x1000", "-d", "elf64_ehdr", "-a", "0x1000", "elf64@0x1000"]),
        ("elf.placed.elf64_phdr.list", ini,
         ["-p", "-S", "elf_base=0x1000", "-d", "elf64_phdr", "-a", "elf_phdrs", "-f", "next", "elf64@0x1000"]),
        ("elf.placed.elf32_shdr.list", ini,
         ["-p", "-S", "elf_base=0x1000", "-d", "elf32_shdr", "-a", "elf_shdrs", "-f", "next", "elf32@0x1000"]),
        # Empty tables: one list line {} each.
        ("elf.notables.elf64_ehdr", ini, ["-p", "-d", "elf64_ehdr", "elf64.notables"]),
        ("elf.notables.elf64_phdr.list", ini,
         ["-p", "-d", "elf64_phdr", "-a", "elf_phdrs", "-f", "next", "elf64.notables"]),
        ("elf.notables.elf64_shdr.list", ini,
         ["-p", "-d", "elf64_shdr", "-a", "elf_shdrs", "-f", "next", "elf64.notables"]),
    ]
    # Cut short, empty, and not ELF at all.
    for data, defs in [("elf64.cut100", "elf64"), ("elf32be.cut60", "elf32be"), ("empty", "elf64"),
                       ("text", "elf64")]:
        cases += [(f"elf.{data}.{view}", ini, args) for view, args in elf_views(defs, data)]
    cases.append(("elf.tiny.png.elf32_ehdr", ini, ["-p", "-d", "elf32_ehdr", "tiny.png"]))
    return cases


def png_cases():
    ini = "examples/png.ini"
    cases = []
    for data in ["tiny.png", "tiny.png.cut60", "empty", "elf64"]:
        cases += [
            (f"png.{data}.png", ini, ["-p", "-d", "png", data]),
            (f"png.{data}.png_chunk.list", ini, ["-p", "-d", "png_chunk", "-a", "8", "-f", "next", data]),
        ]
    cases += [
        ("png.tiny.png.png_chunk.list.binary-index", ini,
         ["-p", "-v", "b", "-d", "png_chunk", "-a", "8", "-f", "next", "tiny.png"]),
        ("png.tiny.png.first_chunk", ini, ["-p", "-v", "+", "-d", "png", "-f", "first chunk", "tiny.png"]),
        # Each chunk with a decoded body, as members, and the body itself.
        ("png.tiny.png.IHDR", ini, ["-p", "-d", "png_chunk", "-a", "8", "tiny.png"]),
        ("png.tiny.png.pHYs", ini, ["-p", "-d", "png_chunk", "-a", "33", "tiny.png"]),
        ("png.tiny.png.tIME", ini, ["-p", "-d", "png_chunk", "-a", "54", "tiny.png"]),
        ("png.tiny.png.tEXt", ini, ["-p", "-d", "png_chunk", "-a", "73", "tiny.png"]),
        ("png.tiny.png.IHDR.body", ini, ["-p", "-v", "+", "-d", "png_chunk", "-a", "8", "-f", "IHDR", "tiny.png"]),
        ("png.tiny.png.png_ihdr", ini, ["-p", "-d", "png_ihdr", "-a", "16", "tiny.png"]),
        ("png.tiny.png.png_phys", ini, ["-p", "-d", "png_phys", "-a", "41", "tiny.png"]),
        ("png.tiny.png.png_time", ini, ["-p", "-d", "png_time", "-a", "62", "tiny.png"]),
        ("png.tiny.png.columns", ini, ["-p", "-v", "AOL", "-d", "png_chunk", "-a", "33", "tiny.png"]),
        # png.ini has no main: the default def is not found.
        ("png.no-main", ini, ["-p", "tiny.png"]),
    ]
    return cases


def zip_views(data, extra=()):
    prefix = list(extra)
    return [
        ("zip_local.list", prefix + ["-p", "-d", "zip_local", "-f", "next", data]),
        ("zip_end", prefix + ["-p", "-d", "zip_end", "-a", "zip_end_record", data]),
        ("zip_central.list", prefix + ["-p", "-d", "zip_central", "-a", "zip_central_directory", "-f", "next", data]),
    ]


def zip_cases():
    ini = "examples/zip.ini"
    cases = []
    for data in ["stored.zip", "descriptors.zip", "zip64.zip", "empty.zip", "stored.zip.cut100", "empty", "elf64"]:
        cases += [(f"zip.{data}.{view}", ini, args) for view, args in zip_views(data)]
    cases += [(f"zip.placed.{view}", ini, args)
              for view, args in zip_views("stored.zip@0x2000", ["-S", "zip_base=0x2000", "-a", "0x2000"])]
    cases += [
        ("zip.stored.zip.zip_local", ini, ["-p", "-d", "zip_local", "stored.zip"]),
        ("zip.stored.zip.zip_local.second", ini, ["-p", "-d", "zip_local", "-a", "0x32", "stored.zip"]),
        ("zip.stored.zip.modified", ini, ["-p", "-v", "+", "-d", "zip_local", "-f", "modified", "stored.zip"]),
        ("zip.stored.zip.zip_dos_time", ini, ["-p", "-d", "zip_dos_time", "-a", "10", "stored.zip"]),
        ("zip.stored.zip.zip_central", ini,
         ["-p", "-d", "zip_central", "-a", "zip_central_directory", "stored.zip"]),
        ("zip.zip64.zip.zip_central", ini,
         ["-p", "-d", "zip_central", "-a", "zip_central_directory", "zip64.zip"]),
        ("zip.stored.zip.zip_end.comment", ini,
         ["-p", "-v", "+", "-d", "zip_end", "-a", "zip_end_record", "-f", "comment", "stored.zip"]),
        ("zip.stored.zip.zip_end.columns", ini, ["-p", "-v", "AOL", "-d", "zip_end", "-a", "zip_end_record", "stored.zip"]),
        ("zip.stored.zip.zip_end.central", ini,
         ["-p", "-v", "+", "-d", "zip_end", "-a", "zip_end_record", "-f", "central directory", "stored.zip"]),
    ]
    return cases


def tar_cases():
    ini = "examples/tar.ini"
    cases = []
    for data in ["ustar.tar", "gnu.tar", "pax.tar", "ustar.tar.cut600", "empty", "elf64"]:
        cases += [
            (f"tar.{data}.tar_header", ini, ["-p", "-d", "tar_header", data]),
            (f"tar.{data}.tar_header.list", ini, ["-p", "-d", "tar_header", "-f", "next", data]),
        ]
    cases += [
        ("tar.ustar.tar.directory", ini, ["-p", "-d", "tar_header", "-a", "0x400", "ustar.tar"]),
        ("tar.ustar.tar.symlink", ini, ["-p", "-d", "tar_header", "-a", "0x600", "ustar.tar"]),
        ("tar.ustar.tar.prefix", ini, ["-p", "-d", "tar_header", "-a", "0x800", "ustar.tar"]),
        ("tar.gnu.tar.base256", ini, ["-p", "-d", "tar_header", "-a", "0x800", "gnu.tar"]),
        ("tar.ustar.tar.modified", ini, ["-p", "-v", "+", "-d", "tar_header", "-f", "modified", "ustar.tar"]),
        ("tar.ustar.tar.name", ini, ["-p", "-v", "+", "-d", "tar_header", "-f", "name", "ustar.tar"]),
        ("tar.ustar.tar.columns", ini, ["-p", "-v", "AOL", "-d", "tar_header", "ustar.tar"]),
    ]
    return cases


def mbr_cases():
    ini = "examples/mbr.ini"
    cases = []
    for data in ["disk.img", "disk.img.cut470", "empty", "ustar.tar"]:
        cases.append((f"mbr.{data}.mbr", ini, ["-p", "-d", "mbr", data]))
    cases += [
        ("mbr.disk.img.partition1", ini, ["-p", "-d", "mbr_partition", "-a", "0x1be", "disk.img"]),
        ("mbr.disk.img.partition2", ini, ["-p", "-d", "mbr_partition", "-a", "0x1ce", "disk.img"]),
        ("mbr.disk.img.partition2.field", ini, ["-p", "-v", "+", "-d", "mbr", "-f", "partition 2", "disk.img"]),
        ("mbr.disk.img.last", ini, ["-p", "-v", "+", "-d", "mbr_partition", "-a", "0x1ce", "-f", "last", "disk.img"]),
        ("mbr.disk.img.mbr_chs", ini, ["-p", "-d", "mbr_chs", "-a", "0x1d3", "disk.img"]),
        ("mbr.disk.img.mbr.columns", ini, ["-p", "-v", "AOL", "-d", "mbr", "disk.img"]),
        ("mbr.disk.img.partition2.cut470", ini, ["-p", "-d", "mbr_partition", "-a", "0x1ce", "disk.img.cut470"]),
        ("mbr.above4g.mbr", ini, ["-p", "-A", "64", "-d", "mbr", "-a", "0x100000000", "disk.img@0x100000000"]),
    ]
    return cases


def hello_cases():
    ini = "examples/hello.ini"
    return [
        ("hello.hello.bin", ini, ["-p", "hello.bin"]),
        ("hello.hello.bin.columns", ini, ["-p", "-v", "AOL", "hello.bin"]),
        ("hello.hello.bin.greeting", ini, ["-p", "-f", "greeting", "hello.bin"]),
        ("hello.hello.bin.placed", ini, ["-p", "-a", "0x100", "hello.bin@0x100"]),
        ("hello.hello.bin.cut7", ini, ["-p", "hello.bin.cut7"]),
        ("hello.empty", ini, ["-p", "empty"]),
        ("hello.elf64", ini, ["-p", "elf64"]),
    ]


MAIN_FILES = ["elf64", "elf32", "elf64be", "elf32be", "tiny.png", "stored.zip", "empty.zip", "ustar.tar",
              "disk.img", "hello.bin", "text", "one", "empty", "ramp"]
# The view of each format line of main, one level deeper, on a file of it.
MAIN_VIEWS = [("ELF64 header", "elf64"), ("ELF32 header", "elf32"), ("ELF64 BE header", "elf64be"),
              ("ELF32 BE header", "elf32be"), ("PNG chunks", "tiny.png"), ("ZIP entries", "stored.zip"),
              ("tar header", "ustar.tar"), ("MBR", "disk.img")]


def main_cases():
    ini = "zv.ini"
    cases = [(f"main.{data}", ini, ["-p", data]) for data in MAIN_FILES]
    cases += [(f"main.dump.{data}", ini, ["-p", "-v", "+", "-f", "dump", data])
              for data in ["hello.bin", "ramp", "one", "empty", "big"]]
    cases += [(f"main.view.{field.replace(' ', '_')}", ini, ["-p", "-v", "+", "-f", field, data])
              for field, data in MAIN_VIEWS]
    cases += [
        ("main.view.ELF64_header.not-elf", ini, ["-p", "-v", "+", "-f", "ELF64 header", "text"]),
        ("main.magic", ini, ["-p", "-v", "+", "-f", "magic", "stored.zip"]),
        ("main.row", ini, ["-p", "-v", "+", "-f", "+0x10", "elf64"]),
        ("main.row.cut", ini, ["-p", "-v", "+", "-f", "+0x10", "hello.bin"]),
        ("main.zv_row", ini, ["-p", "-d", "zv_row", "-a", "0x10", "elf64"]),
        ("main.columns", ini, ["-p", "-v", "AOL", "elf64"]),
        ("main.dump.placed", ini, ["-p", "-v", "+", "-S", "zv_base=0x1000", "-a", "0x1000", "-f", "dump", "ramp@0x1000"]),
        # Every shipped format is there too, and several sessions print in order.
        ("main.sessions", ini,
         ["-s", "1", "-d", "elf64_ehdr", "-s", "2", "-d", "elf64_phdr", "-a", "elf_phdrs", "-f", "next",
          "-s", "0-2", "-p", "elf64"]),
        ("main.formats.png", ini, ["-p", "-d", "png_chunk", "-a", "8", "-f", "next", "tiny.png"]),
        ("main.formats.zip", ini, ["-p", "-d", "zip_central", "-a", "zip_central_directory", "-f", "next", "stored.zip"]),
        ("main.formats.tar", ini, ["-p", "-d", "tar_header", "-f", "next", "ustar.tar"]),
        ("main.formats.mbr", ini, ["-p", "-d", "mbr", "disk.img"]),
    ]
    return cases


def error_cases():
    return [
        ("error.no-def", "examples/elf.ini", ["-p", "-d", "nosuch", "elf64"]),
        ("error.no-field", "examples/elf.ini", ["-p", "-d", "elf64_ehdr", "-f", "nosuch", "elf64"]),
        ("error.bad-address", "examples/elf.ini", ["-p", "-d", "elf64_phdr", "-a", "elf_phdrs +", "elf64"]),
        ("error.no-file", "zv.ini", ["-p", "missing"]),
    ]


CASES = (main_cases() + hello_cases() + elf_cases() + png_cases() + zip_cases() + tar_cases() + mbr_cases()
         + error_cases())
