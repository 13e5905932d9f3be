"""The golden print-outs: each case is a name (that of its file under
expected/), the initialisation file and the arguments after it, split as a
shell would. zv runs in a directory that holds the data files of
make_data.py, zv.ini and examples/, so every path is relative to it."""
import shlex

ELF = "examples/elf.ini"
PNG = "examples/png.ini"
ZIP = "examples/zip.ini"
TAR = "examples/tar.ini"
MBR = "examples/mbr.ini"
HELLO = "examples/hello.ini"
MAIN = "zv.ini"


def elf_views(name, defs, data, options=""):
    """The file header, the program headers and the section headers of one
    class and byte order, as a user starts on them."""
    return [
        (f"{name}.{defs}_ehdr", ELF, f"{options} -p -d {defs}_ehdr {data}"),
        (f"{name}.{defs}_phdr.list", ELF, f"{options} -p -d {defs}_phdr -a elf_phdrs -f next {data}"),
        (f"{name}.{defs}_shdr.list", ELF, f"{options} -p -d {defs}_shdr -a elf_shdrs -f next {data}"),
    ]


def elf_cases():
    cases = []
    for data in ["elf64", "elf32", "elf64be", "elf32be"]:
        cases += elf_views(f"elf.{data}", data, data)
    # -D ELF_BE makes the plain names big-endian: the big-endian files
    # through them, and a little-endian file read the wrong way round.
    for defs, data in [("elf64", "elf64be"), ("elf32", "elf32be"), ("elf64", "elf64")]:
        cases += elf_views(f"elf.ELF_BE.{data}", defs, data, "-D ELF_BE")
    # Cut short, empty, and not ELF at all.
    for data, defs in [("elf64.cut100", "elf64"), ("elf32be.cut60", "elf32be"), ("empty", "elf64"),
                       ("text", "elf64")]:
        cases += elf_views(f"elf.{data}", defs, data)
    return cases + [
        ("elf.tiny.png.elf32_ehdr", ELF, "-p -d elf32_ehdr tiny.png"),
        # A def of another class or byte order than the file's.
        ("elf.elf32.elf64_ehdr", ELF, "-p -d elf64_ehdr elf32"),
        ("elf.elf64be.elf64_ehdr", ELF, "-p -d elf64_ehdr elf64be"),
        ("elf.elf64.elf32be_phdr.list", ELF, "-p -d elf32be_phdr -a elf_phdrs -f next elf64"),
        # One entry of each table, and a name, as members.
        ("elf.elf64.elf64_phdr", ELF, "-p -d elf64_phdr -a elf_phdrs elf64"),
        ("elf.elf64.elf64_shdr", ELF, "-p -d elf64_shdr -a elf_shdrs elf64"),
        ("elf.elf32be.elf32be_shdr.second", ELF, "-p -d elf32be_shdr -a 'elf_shdrs + 40' elf32be"),
        ("elf.elf64.elf_name", ELF, "-p -d elf_name -a 'elf_shstrtab + 1' elf64"),
        # Deeper: the fields a pointer or a name leads to, one level more
        # detail, and the columns and index styles of the view flags.
        ("elf.elf64.elf64_ehdr.e_phoff", ELF, "-p -v + -d elf64_ehdr -f e_phoff elf64"),
        ("elf.elf32.elf32_ehdr.e_shoff", ELF, "-p -v + -d elf32_ehdr -f e_shoff elf32"),
        ("elf.elf64.elf64_ehdr.ei_mag", ELF, "-p -d elf64_ehdr -f ei_mag elf64"),
        ("elf.elf64.elf64_shdr.name", ELF, "-p -v + -d elf64_shdr -a 'elf_shdrs + 64' -f name elf64"),
        ("elf.elf64.elf64_shdr.list.detail", ELF, "-p -v + -d elf64_shdr -a elf_shdrs -f next elf64"),
        ("elf.elf64.elf64_phdr.list.columns", ELF,
         "-p -v AOLd -d elf64_phdr -a elf_phdrs -f next elf64"),
        ("elf.elf32.elf32_phdr.list.no-index", ELF, "-p -v I -d elf32_phdr -a elf_phdrs -f next elf32"),
        ("elf.elf64.elf64_ehdr.columns", ELF, "-p -v AOL -d elf64_ehdr elf64"),
        # The file placed elsewhere than 0.
        ("elf.placed.elf64_ehdr", ELF, "-p -S elf_base=0x1000 -d elf64_ehdr -a 0x1000 elf64@0x1000"),
        ("elf.placed.elf64_phdr.list", ELF,
         "-p -S elf_base=0x1000 -d elf64_phdr -a elf_phdrs -f next elf64@0x1000"),
        ("elf.placed.elf32_shdr.list", ELF,
         "-p -S elf_base=0x1000 -d elf32_shdr -a elf_shdrs -f next elf32@0x1000"),
        # Empty tables: one list line {} each.
        ("elf.notables.elf64_ehdr", ELF, "-p -d elf64_ehdr elf64.notables"),
        ("elf.notables.elf64_phdr.list", ELF, "-p -d elf64_phdr -a elf_phdrs -f next elf64.notables"),
        ("elf.notables.elf64_shdr.list", ELF, "-p -d elf64_shdr -a elf_shdrs -f next elf64.notables"),
    ]


def png_cases():
    cases = []
    for data in ["tiny.png", "tiny.png.cut60", "empty", "elf64"]:
        cases += [
            (f"png.{data}.png", PNG, f"-p -d png {data}"),
            (f"png.{data}.png_chunk.list", PNG, f"-p -d png_chunk -a 8 -f next {data}"),
        ]
    return cases + [
        ("png.tiny.png.png_chunk.list.binary-index", PNG, "-p -v b -d png_chunk -a 8 -f next tiny.png"),
        ("png.tiny.png.first_chunk", PNG, "-p -v + -d png -f 'first chunk' tiny.png"),
        # Each chunk as members, the decoded body of one, and each body def.
        ("png.tiny.png.IHDR", PNG, "-p -d png_chunk -a 8 tiny.png"),
        ("png.tiny.png.pHYs", PNG, "-p -d png_chunk -a 33 tiny.png"),
        ("png.tiny.png.tIME", PNG, "-p -d png_chunk -a 54 tiny.png"),
        ("png.tiny.png.tEXt", PNG, "-p -d png_chunk -a 73 tiny.png"),
        ("png.tiny.png.IHDR.body", PNG, "-p -v + -d png_chunk -a 8 -f IHDR tiny.png"),
        ("png.tiny.png.png_ihdr", PNG, "-p -d png_ihdr -a 16 tiny.png"),
        ("png.tiny.png.png_phys", PNG, "-p -d png_phys -a 41 tiny.png"),
        ("png.tiny.png.png_time", PNG, "-p -d png_time -a 62 tiny.png"),
        ("png.tiny.png.columns", PNG, "-p -v AOL -d png_chunk -a 33 tiny.png"),
        # png.ini has no main: the default def is not found.
        ("png.no-main", PNG, "-p tiny.png"),
    ]


def zip_views(name, data, options=""):
    return [
        (f"{name}.zip_local.list", ZIP, f"{options} -p -d zip_local -f next {data}"),
        (f"{name}.zip_end", ZIP, f"{options} -p -d zip_end -a zip_end_record {data}"),
        (f"{name}.zip_central.list", ZIP,
         f"{options} -p -d zip_central -a zip_central_directory -f next {data}"),
    ]


def zip_cases():
    cases = []
    for data in ["stored.zip", "descriptors.zip", "zip64.zip", "empty.zip", "stored.zip.cut100",
                 "empty", "elf64"]:
        cases += zip_views(f"zip.{data}", data)
    cases += zip_views("zip.placed", "stored.zip@0x2000", "-S zip_base=0x2000 -a 0x2000")
    return cases + [
        ("zip.stored.zip.zip_local", ZIP, "-p -d zip_local stored.zip"),
        ("zip.stored.zip.zip_local.second", ZIP, "-p -d zip_local -a 0x32 stored.zip"),
        ("zip.stored.zip.modified", ZIP, "-p -v + -d zip_local -f modified stored.zip"),
        ("zip.stored.zip.zip_dos_time", ZIP, "-p -d zip_dos_time -a 10 stored.zip"),
        ("zip.stored.zip.zip_central", ZIP, "-p -d zip_central -a zip_central_directory stored.zip"),
        ("zip.zip64.zip.zip_central", ZIP, "-p -d zip_central -a zip_central_directory zip64.zip"),
        ("zip.stored.zip.zip_end.comment", ZIP,
         "-p -v + -d zip_end -a zip_end_record -f comment stored.zip"),
        ("zip.stored.zip.zip_end.columns", ZIP, "-p -v AOL -d zip_end -a zip_end_record stored.zip"),
        ("zip.stored.zip.zip_end.central", ZIP,
         "-p -v + -d zip_end -a zip_end_record -f 'central directory' stored.zip"),
    ]


def tar_cases():
    cases = []
    for data in ["ustar.tar", "gnu.tar", "pax.tar", "ustar.tar.cut600", "empty", "elf64"]:
        cases += [
            (f"tar.{data}.tar_header", TAR, f"-p -d tar_header {data}"),
            (f"tar.{data}.tar_header.list", TAR, f"-p -d tar_header -f next {data}"),
        ]
    return cases + [
        ("tar.ustar.tar.directory", TAR, "-p -d tar_header -a 0x400 ustar.tar"),
        ("tar.ustar.tar.symlink", TAR, "-p -d tar_header -a 0x600 ustar.tar"),
        ("tar.ustar.tar.prefix", TAR, "-p -d tar_header -a 0x800 ustar.tar"),
        ("tar.gnu.tar.base256", TAR, "-p -d tar_header -a 0x800 gnu.tar"),
        ("tar.ustar.tar.modified", TAR, "-p -v + -d tar_header -f modified ustar.tar"),
        ("tar.ustar.tar.name", TAR, "-p -v + -d tar_header -f name ustar.tar"),
        ("tar.ustar.tar.columns", TAR, "-p -v AOL -d tar_header ustar.tar"),
    ]


def mbr_cases():
    cases = [(f"mbr.{data}.mbr", MBR, f"-p -d mbr {data}")
             for data in ["disk.img", "disk.img.cut470", "empty", "ustar.tar"]]
    return cases + [
        ("mbr.disk.img.partition1", MBR, "-p -d mbr_partition -a 0x1be disk.img"),
        ("mbr.disk.img.partition2", MBR, "-p -d mbr_partition -a 0x1ce disk.img"),
        ("mbr.disk.img.partition2.field", MBR, "-p -v + -d mbr -f 'partition 2' disk.img"),
        ("mbr.disk.img.last", MBR, "-p -v + -d mbr_partition -a 0x1ce -f last disk.img"),
        ("mbr.disk.img.mbr_chs", MBR, "-p -d mbr_chs -a 0x1d3 disk.img"),
        ("mbr.disk.img.mbr.columns", MBR, "-p -v AOL -d mbr disk.img"),
        ("mbr.disk.img.partition2.cut470", MBR, "-p -d mbr_partition -a 0x1ce disk.img.cut470"),
        ("mbr.above4g.mbr", MBR, "-p -A 64 -d mbr -a 0x100000000 disk.img@0x100000000"),
    ]


def hello_cases():
    return [
        ("hello.hello.bin", HELLO, "-p hello.bin"),
        ("hello.hello.bin.columns", HELLO, "-p -v AOL hello.bin"),
        ("hello.hello.bin.greeting", HELLO, "-p -f greeting hello.bin"),
        ("hello.hello.bin.placed", HELLO, "-p -a 0x100 hello.bin@0x100"),
        ("hello.hello.bin.cut7", HELLO, "-p hello.bin.cut7"),
        ("hello.empty", HELLO, "-p empty"),
        ("hello.elf64", HELLO, "-p elf64"),
    ]


# The view each format line of main opens, one level deeper, on a file of it.
MAIN_VIEWS = [("ELF64 header", "elf64"), ("ELF32 header", "elf32"), ("ELF64 BE header", "elf64be"),
              ("ELF32 BE header", "elf32be"), ("PNG chunks", "tiny.png"), ("ZIP entries", "stored.zip"),
              ("tar header", "ustar.tar"), ("MBR", "disk.img")]


def main_cases():
    cases = [(f"main.{data}", MAIN, f"-p {data}")
             for data in ["elf64", "elf32", "elf64be", "elf32be", "tiny.png", "stored.zip", "empty.zip",
                          "ustar.tar", "disk.img", "hello.bin", "text", "one", "empty", "ramp"]]
    cases += [(f"main.dump.{data}", MAIN, f"-p -v + -f dump {data}")
              for data in ["hello.bin", "ramp", "one", "empty", "big"]]
    cases += [(f"main.view.{field.replace(' ', '_')}", MAIN, f"-p -v + -f '{field}' {data}")
              for field, data in MAIN_VIEWS]
    return cases + [
        ("main.view.ELF64_header.not-elf", MAIN, "-p -v + -f 'ELF64 header' text"),
        ("main.magic", MAIN, "-p -v + -f magic stored.zip"),
        ("main.row", MAIN, "-p -v + -f +0x10 elf64"),
        ("main.row.cut", MAIN, "-p -v + -f +0x10 hello.bin"),
        ("main.zv_row", MAIN, "-p -d zv_row -a 0x10 elf64"),
        ("main.columns", MAIN, "-p -v AOL elf64"),
        ("main.dump.placed", MAIN, "-p -v + -S zv_base=0x1000 -a 0x1000 -f dump ramp@0x1000"),
        # Several sessions print in order, and every shipped format is there.
        ("main.sessions", MAIN,
         "-s 1 -d elf64_ehdr -s 2 -d elf64_phdr -a elf_phdrs -f next -s 0-2 -p elf64"),
        ("main.formats.png", MAIN, "-p -d png_chunk -a 8 -f next tiny.png"),
        ("main.formats.zip", MAIN, "-p -d zip_central -a zip_central_directory -f next stored.zip"),
        ("main.formats.tar", MAIN, "-p -d tar_header -f next ustar.tar"),
        ("main.formats.mbr", MAIN, "-p -d mbr disk.img"),
    ]


def error_cases():
    return [
        ("error.no-def", ELF, "-p -d nosuch elf64"),
        ("error.no-field", ELF, "-p -d elf64_ehdr -f nosuch elf64"),
        ("error.bad-address", ELF, "-p -d elf64_phdr -a 'elf_phdrs +' elf64"),
        ("error.no-file", MAIN, "-p missing"),
    ]


CASES = [(name, ini, shlex.split(args))
         for name, ini, args in main_cases() + hello_cases() + elf_cases() + png_cases() + zip_cases()
         + tar_cases() + mbr_cases() + error_cases()]
