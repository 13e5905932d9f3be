#!/usr/bin/env python3
"""GPT: the protective MBR, the headers and the partition entries zv prints
for sparse disk images partitioned here by sgdisk, compared with what
sgdisk -p and sgdisk -i read (and zlib's CRC-32 for the checksums, which
sgdisk does not print)."""
import os
import re
import struct
import subprocess
import sys
import zlib

import zvfmt

INI = "examples/gpt.ini"
ATTRIBUTES = [(0x1, "required"), (0x2, "no block IO"), (0x4, "legacy BIOS bootable")]


def guid_text(shown):
    """A GUID as zv shows it, {0x..,0x..,0x..,0x..,0x..}, in sgdisk's form."""
    parts = shown.strip("{}").split(",")
    return "-".join(p[2:] for p in parts).upper()


def type_names(ini_path):
    """The names of the type map, by the first eight bytes of the GUID."""
    text = open(ini_path).read()
    body = text[text.index("map gpt_type {"):]
    body = body[:body.index("}")]
    return {int(v, 16): n for n, v in re.findall(r'"([^"]*)" (0x[0-9a-f]+|0)', body)}


def sgdisk_disk(sgdisk, path):
    out = subprocess.run([sgdisk, "-p", path], capture_output=True, text=True, check=True).stdout
    disk = {
        "sectors": int(re.search(r"(\d+) sectors", out).group(1)),
        "sector size": int(re.search(r"Sector size \(logical\): (\d+)", out).group(1)),
        "guid": re.search(r"Disk identifier \(GUID\): (\S+)", out).group(1),
        "entries": int(re.search(r"holds up to (\d+) entries", out).group(1)),
        "entry lba": int(re.search(r"table begins at sector (\d+)", out).group(1)),
        "first usable": int(re.search(r"First usable sector is (\d+)", out).group(1)),
        "last usable": int(re.search(r"last usable sector is (\d+)", out).group(1)),
    }
    numbers = [int(m.group(1)) for m in re.finditer(r"^\s+(\d+)\s+\d+\s+\d+", out, re.M)]
    return disk, numbers


def sgdisk_partition(sgdisk, path, number):
    out = subprocess.run([sgdisk, "-i", str(number), path], capture_output=True, text=True,
                         check=True).stdout
    kind = re.search(r"Partition GUID code: (\S+) \((.*)\)", out)
    return {
        "type": kind.group(1), "type name": kind.group(2),
        "guid": re.search(r"Partition unique GUID: (\S+)", out).group(1),
        "first": int(re.search(r"First sector: (\d+)", out).group(1)),
        "last": int(re.search(r"Last sector: (\d+)", out).group(1)),
        "attributes": int(re.search(r"Attribute flags: ([0-9A-Fa-f]+)", out).group(1), 16),
        "name": re.search(r"Partition name: '(.*)'", out).group(1),
    }


def compare_header(check, tag, shown, disk, data, at):
    check.equal(f"{tag} signature", shown["signature"], "++ 'EFI PART'")
    check.equal(f"{tag} disk guid", guid_text(shown["disk guid"]), disk["guid"])
    check.equal(f"{tag} entries", int(shown["entries"]), disk["entries"])
    check.equal(f"{tag} entry size", shown["entry size"], "++ 128")
    check.equal(f"{tag} first usable", int(shown["first usable lba"]), disk["first usable"])
    check.equal(f"{tag} last usable", int(shown["last usable lba"]), disk["last usable"])
    size = int(shown["header size"])
    header = bytearray(data[at:at + size])
    header[16:20] = bytes(4)
    check.equal(f"{tag} header crc", int(shown["header crc"], 0), zlib.crc32(header))
    entries = data[int(shown["entry lba"]) * 512:][:disk["entries"] * 128]
    check.equal(f"{tag} entries crc", int(shown["entries crc"], 0), zlib.crc32(entries))


def compare(zv, check, sgdisk, path, names):
    tag = os.path.basename(path)
    data = open(path, "rb").read()
    disk, numbers = sgdisk_disk(sgdisk, path)
    check.equal(f"{tag} sector size", disk["sector size"], 512)

    shown = zv.members(INI, ["-d", "gpt_mbr", "-v", "+", path])
    check.equal(f"{tag} protective mbr signature", shown["boot signature"], "++ 0x55aa")
    mbr = zv.elements(INI, ["-d", "gpt_mbr", "-f", "partitions", "-v", "+", path])[0]
    check.equal(f"{tag} protective entry type", mbr[0][2], "GPT protective")
    check.equal(f"{tag} protective entry start", int(mbr[0][4]), 1)
    check.equal(f"{tag} protective entry size", int(mbr[0][5]),
                min(disk["sectors"] - 1, 0xFFFFFFFF))

    main = zv.members(INI, ["-d", "gpt_header", "-a", "0x200", path])
    check.equal(f"{tag} current lba", int(main["current lba"]), 1)
    check.equal(f"{tag} backup lba", int(main["backup lba"]), disk["sectors"] - 1)
    check.equal(f"{tag} entry lba", int(main["entry lba"]), disk["entry lba"])
    compare_header(check, f"{tag} main", main, disk, data, 0x200)
    backup_at = int(main["backup lba"]) * 512
    backup = zv.members(INI, ["-d", "gpt_header", "-a", hex(backup_at), path])
    check.equal(f"{tag} backup current lba", int(backup["current lba"]), disk["sectors"] - 1)
    check.equal(f"{tag} backup backup lba", int(backup["backup lba"]), 1)
    compare_header(check, f"{tag} backup", backup, disk, data, backup_at)
    whole = zv.run(INI, ["-d", "gpt", path]).splitlines()
    check.true(f"{tag} gpt view shows the backup header at its lba",
               ",%d,1," % (disk["sectors"] - 1) in whole[2])

    rows, _ = zv.elements(INI, ["-d", "gpt_header", "-a", "0x200", "-f", "partitions", "-v", "++",
                                path])
    check.equal(f"{tag} partition entries", len(rows), disk["entries"])
    for i, row in enumerate(rows):
        what = f"{tag} entry {i + 1}"
        kind, name_kind, guid, first, last, attributes, name = row
        if i + 1 not in numbers:
            check.equal(what + " unused", (guid_text(kind), name_kind, first, last),
                        ("00000000-0000-0000-0000-000000000000", "unused", "0", "0"))
            continue
        part = sgdisk_partition(sgdisk, path, i + 1)
        check.equal(what + " type", guid_text(kind), part["type"])
        raw = struct.unpack_from("<Q", data, disk["entry lba"] * 512 + 128 * i)[0]
        check.equal(what + " type name", name_kind, zvfmt.mapped(raw, names))
        if raw in names:
            check.equal(what + " type name as sgdisk", name_kind, part["type name"])
        check.equal(what + " guid", guid_text(guid), part["guid"])
        check.equal(what + " first lba", int(first), part["first"])
        check.equal(what + " last lba", int(last), part["last"])
        check.equal(what + " attributes", attributes,
                    zvfmt.flags(part["attributes"], ATTRIBUTES))
        text, _ = zvfmt.quoted(name)
        check.equal(what + " name", text[0::2].rstrip("."), part["name"])


def main():
    zv = zvfmt.Zv(sys.argv[1], sys.argv[2])
    check = zvfmt.Check("GPT")
    sgdisk = zvfmt.need_tool("sgdisk")
    if not sgdisk:
        print("GPT: nothing to compare without sgdisk")
        return
    tmp = zvfmt.scratch_dir()
    names = type_names(os.path.join(zv.src, INI))
    images = {
        "three.img": (8, ["-U", "B2B143D0-4F49-45C2-83BE-4C1AC49C6D64",
                          "-n", "1:2048:+1M", "-t", "1:ef00", "-c", "1:EFI System",
                          "-u", "1:C36562EE-559B-4E17-B57F-D2AAFD209E4C", "-A", "1:set:0",
                          "-n", "2:0:+2M", "-t", "2:8300", "-c", "2:root fs",
                          "-n", "3:0:0", "-t", "3:8200"]),
        "small-table.img": (4, ["-S", "16", "-n", "2:0:+1M", "-t", "2:8301", "-c",
                                "2:reserved one", "-A", "2:set:0", "-A", "2:set:2",
                                "-A", "2:set:60", "-n", "5:0:0", "-t", "5:a504"]),
    }
    codes = ["ef02", "8e00", "fd00", "0700", "0c01", "2700", "4200", "8302", "8303", "8304",
             "8305", "8306", "8309", "8310", "ea00", "a500", "a502", "a503", "af00", "af0a",
             "ab00", "4100", "bf00", "ffff"]
    args = []
    for n, code in enumerate(codes, 1):
        args += ["-n", f"{n}:0:+128K", "-t", f"{n}:{code}", "-c", f"{n}:part {code}"]
    images["many.img"] = (8, args)
    for name, (mib, args) in images.items():
        path = os.path.join(tmp, name)
        with open(path, "wb") as f:
            f.truncate(mib * 1024 * 1024)
        subprocess.run([sgdisk] + args + [path], capture_output=True, check=True)
        compare(zv, check, sgdisk, path, names)
    main_image = os.path.join(tmp, "three.img")
    fields = [(0x1c6, 4, "little"), (0x1ca, 4, "little"), (0x200 + 12, 4, "little"),
              (0x200 + 32, 8, "little"), (0x200 + 72, 8, "little"), (0x200 + 80, 4, "little"),
              (0x200 + 84, 4, "little")]
    zvfmt.check_mutations(zv, check, INI,
                          [["-d", "gpt"], ["-d", "gpt_header", "-a", "0x200", "-f", "partitions"]],
                          main_image, fields)
    check.finish()


if __name__ == "__main__":
    main()
