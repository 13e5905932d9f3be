#!/usr/bin/env python3
"""FAT12, FAT16 and FAT32: the boot sector and the root directory zv prints
for volumes made here by mkfs.fat (with files copied in by mtools when it is
installed), compared with what fsck.fat -v -n, file and mdir read (and
python's struct for the fields that none of them prints)."""
import os
import re
import struct
import subprocess
import sys

import zvfmt

INI = "examples/fat.ini"
ATTRIBUTES = [(0x1, "read-only"), (0x2, "hidden"), (0x4, "system"), (0x8, "volume label"),
              (0x10, "directory"), (0x20, "archive")]
MEDIA = {0xF0: "floppy", 0xF8: "hard disk"}
STAMP = 1_600_000_000  # 2020-09-13 12:26:40 UTC


def fsck_values(fsck, path):
    out = subprocess.run([fsck, "-v", "-n", path], capture_output=True, text=True).stdout
    find = lambda pattern: re.search(pattern, out)
    values = {
        "oem": find(r'System ID "(.*)"').group(1),
        "media": int(find(r"Media byte (0x[0-9a-f]+)").group(1), 16),
        "bytes per sector": int(find(r"(\d+) bytes per logical sector").group(1)),
        "bytes per cluster": int(find(r"(\d+) bytes per cluster").group(1)),
        "reserved": int(find(r"(\d+) reserved sectors?").group(1)),
        "fats": int(find(r"(\d+) FATs, (\d+) bit entries").group(1)),
        "bits": int(find(r"(\d+) FATs, (\d+) bit entries").group(2)),
        "fat sectors": int(find(r"bytes per FAT \(= (\d+) sectors\)").group(1)),
        "track": int(find(r"(\d+) sectors/track, (\d+) heads").group(1)),
        "heads": int(find(r"(\d+) sectors/track, (\d+) heads").group(2)),
        "hidden": int(find(r"(\d+) hidden sectors").group(1)),
        "sectors": int(find(r"(\d+) sectors total").group(1)),
    }
    root = find(r"Root directory starts at byte (\d+)")
    values["root at"] = int(root.group(1)) if root else None
    entries = find(r"(\d+) root directory entries")
    values["root entries"] = int(entries.group(1)) if entries else 0
    cluster = find(r"Root directory start at cluster (\d+)")
    values["root cluster"] = int(cluster.group(1)) if cluster else None
    values["data at"] = int(find(r"Data area starts at byte (\d+)").group(1))
    values["clusters"] = int(find(r"(\d+) data clusters").group(1))
    return values


def file_values(file_tool, path):
    out = subprocess.run([file_tool, "-b", path], capture_output=True, text=True).stdout
    serial = re.search(r"serial number (0x[0-9a-f]+)", out)
    label = re.search(r'label: "([^"]*)"', out)
    return {"serial": int(serial.group(1), 16) if serial else None,
            "label": label.group(1) if label else None,
            "oem": re.search(r'OEM-ID "([^"]*)"', out).group(1),
            "bits": int(re.search(r"FAT \((\d+) bit\)", out).group(1))}


def mdir_entries(mdir, path):
    """(8.3 name, extension, size or None for a directory, date, hh:mm, long name)."""
    out = subprocess.run([mdir, "-i", path, "::"], capture_output=True, text=True,
                         env=dict(os.environ, TZ="UTC0")).stdout
    rows = []
    for line in out.splitlines():
        m = re.match(r"^(\S+)\s+(\S*)\s+(<DIR>|\d+)\s+(\d{4}-\d\d-\d\d)\s+(\d+:\d\d)\s*(.*)$", line)
        if m and len(line) > 22 and line[8] == " ":
            name, ext = line[0:8].strip(), line[9:12].strip()
            size = None if m.group(3) == "<DIR>" else int(m.group(3))
            rows.append((name, ext, size, m.group(4), m.group(5), m.group(6).strip()))
    return rows


def values(text):
    return text.strip("{}").split(",")


def compare_boot(zv, check, tag, path, fsck, file_tool):
    data = open(path, "rb").read()
    shown = zv.members(INI, ["-d", "fat", path])
    fat32 = struct.unpack_from("<H", data, 22)[0] == 0
    check.equal(f"{tag} jump", shown["jump"], "@" + data[0:3].hex())
    check.equal(f"{tag} boot signature", shown["boot signature"], "++ 0x55aa")
    check.equal(f"{tag} extended block", (shown["FAT12/16"] == "absent", shown["FAT32"] == "absent"),
                (fat32, not fat32))
    ext = values(shown["FAT32" if fat32 else "FAT12/16"])
    check.equal(f"{tag} file system",
                zvfmt.quoted(ext[-1])[0].strip(), "FAT32" if fat32 else "FAT%d" % (
                    12 if b"FAT12" in data[54:62] else 16))
    if fsck:
        f = fsck_values(fsck, path)
        check.equal(f"{tag} oem name", zvfmt.quoted(shown["oem name"])[0], f["oem"])
        check.equal(f"{tag} media", shown["media"], zvfmt.mapped(f["media"], MEDIA))
        check.equal(f"{tag} bytes per sector", int(shown["bytes per sector"]), f["bytes per sector"])
        check.equal(f"{tag} bytes per cluster",
                    int(shown["sectors per cluster"]) * int(shown["bytes per sector"]),
                    f["bytes per cluster"])
        check.equal(f"{tag} reserved sectors", int(shown["reserved sectors"]), f["reserved"])
        check.equal(f"{tag} FATs", int(shown["FATs"]), f["fats"])
        check.equal(f"{tag} root entries", int(shown["root entries"]), f["root entries"])
        check.equal(f"{tag} sectors", int(shown["sectors"]) or int(shown["sectors 32"]), f["sectors"])
        check.equal(f"{tag} sectors per track", int(shown["sectors per track"]), f["track"])
        check.equal(f"{tag} heads", int(shown["heads"]), f["heads"])
        check.equal(f"{tag} hidden sectors", int(shown["hidden sectors"]), f["hidden"])
        check.equal(f"{tag} FAT32 block for 32-bit entries", fat32, f["bits"] == 32)
        check.equal(f"{tag} data area", int(shown["first data sector"]) * f["bytes per sector"],
                    f["data at"])
        check.equal(f"{tag} clusters", int(shown["clusters"]), f["clusters"])
        check.equal(f"{tag} entries", shown["entries"], "FAT%d" % f["bits"])
        spf = int(ext[0]) if fat32 else int(shown["sectors per FAT16"])
        check.equal(f"{tag} sectors per FAT", spf, f["fat sectors"])
        if fat32:
            check.equal(f"{tag} root cluster", int(ext[3]), f["root cluster"])
        root_at = f["root at"] if not fat32 else (
            f["data at"] + (f["root cluster"] - 2) * f["bytes per cluster"])
    if file_tool:
        v = file_values(file_tool, path)
        check.equal(f"{tag} oem name (file)", zvfmt.quoted(shown["oem name"])[0], v["oem"])
        check.equal(f"{tag} volume id", int(ext[-3], 0), v["serial"])
        if v["label"] is not None:
            check.equal(f"{tag} label", zvfmt.quoted(ext[-2])[0], v["label"])
        else:
            check.equal(f"{tag} no label", zvfmt.quoted(ext[-2])[0], "NO NAME    ")
        check.equal(f"{tag} bits (file)", "FAT32" if fat32 else "FAT12/16",
                    "FAT32" if v["bits"] == 32 else "FAT12/16")
    if fat32:
        raw = struct.unpack_from("<IHHIHH", data, 36)
        for i, name in ((1, "flags"), (2, "version")):
            check.equal(f"{tag} {name}", int(ext[i], 0), raw[i])
        check.equal(f"{tag} fsinfo sector", int(ext[4]), raw[4])
        check.equal(f"{tag} backup boot sector", int(ext[5]), raw[5])
    drive = data[64 if fat32 else 36]
    check.equal(f"{tag} drive", int(ext[-6], 0), drive)
    check.equal(f"{tag} boot signature 0x29", int(ext[-4], 0), data[66 if fat32 else 38])
    return root_at if fsck else None


def long_name(pieces):
    """The long name from its pieces (last one first), as zv's text shows them."""
    text = ""
    for piece in reversed(pieces):
        for part in (piece[2], piece[6], piece[8]):
            text += zvfmt.quoted(part)[0][0::2]
    # The name ends with a NUL character and 0xffff ones, all shown as dots;
    # names never end with a dot of their own.
    return text.rstrip(".")


def compare_root(zv, check, tag, path, root_at, mdir):
    data = open(path, "rb").read()
    rows, _ = zv.elements(INI, ["-d", "fat", "-f", "root directory", "-v", "++", path])
    boot = zv.members(INI, ["-d", "fat", path])
    fat32 = boot["FAT12/16"] == "absent"
    expected = (int(boot["sectors per cluster"]) * int(boot["bytes per sector"]) // 32 if fat32
                else int(boot["root entries"]))
    check.equal(f"{tag} root slots", len(rows), expected)
    first = zv.run(INI, ["-d", "fat", "-f", "root directory", "-v", "A", path]).splitlines()[0]
    check.equal(f"{tag} root directory address", int(first.split(" : ")[0], 0), root_at)
    listed, pieces = [], []
    for i, row in enumerate(rows):
        what = f"{tag} slot {i}"
        raw = data[root_at + 32 * i:root_at + 32 * i + 32]
        inner = zvfmt.split_instance(row[0])
        if raw[11] == 0x0F:
            check.equal(what + " sequence", (int(inner[0]), int(inner[1])),
                        (raw[0] & 0x3F, raw[0] >> 6 & 1))
            check.equal(what + " checksum", int(inner[5], 0), raw[13])
            check.equal(what + " name 1", zvfmt.quoted(inner[2])[0], zvfmt.printable(raw[1:11]))
            pieces.append(inner)
            continue
        (name, ext, attributes, case, centis, ctime, cdate, adate, high, mtime, mdate, low, size,
         first) = inner
        r = struct.unpack_from("<8s3sBBBHHHHHHHI", raw)
        check.equal(what + " name", zvfmt.quoted(name)[0], zvfmt.printable(r[0]))
        check.equal(what + " extension", zvfmt.quoted(ext)[0], zvfmt.printable(r[1]))
        check.equal(what + " attributes", attributes, zvfmt.flags(r[2], ATTRIBUTES))
        check.equal(what + " case", int(case, 0), r[3])
        check.equal(what + " cluster halves", (int(high, 0), int(low, 0)), (r[8], r[11]))
        check.equal(what + " created, 10 ms", int(centis), r[4])
        for shown_time, value in ((ctime, r[5]), (mtime, r[9])):
            check.equal(what + " time", tuple(map(int, values(shown_time))),
                        (value >> 11, value >> 5 & 63, 2 * (value & 31)))
        for shown_date, value in ((cdate, r[6]), (adate, r[7]), (mdate, r[10])):
            check.equal(what + " date", tuple(map(int, values(shown_date))),
                        (1980 + (value >> 9), value >> 5 & 15, value & 31))
        check.equal(what + " first cluster", int(first), r[8] << 16 | r[11])
        check.equal(what + " size", int(size), r[12])
        if raw[0] not in (0, 0xE5) and not r[2] & 0x8:
            listed.append((zvfmt.quoted(name)[0].strip(), zvfmt.quoted(ext)[0].strip(),
                           None if r[2] & 0x10 else int(size), mdate, mtime,
                           long_name(pieces) if pieces else ""))
        pieces = []
    if mdir:
        expected = mdir_entries(mdir, path)
        check.equal(f"{tag} listed entries", len(listed), len(expected))
        for shown, want in zip(listed, expected):
            name, ext, size, mdate, mtime, lname = shown
            y, mo, d = values(mdate)
            h, mi, _ = values(mtime)
            check.equal(f"{tag} {want[0]}.{want[1]}", (name.lower(), ext.lower(), size,
                                                       "%s-%02d-%02d" % (y, int(mo), int(d)),
                                                       "%d:%02d" % (int(h), int(mi)), lname),
                        (want[0].lower(), want[1].lower(), want[2], want[3],
                         "%d:%s" % (int(want[4].split(":")[0]), want[4].split(":")[1]), want[5]))


def main():
    zv = zvfmt.Zv(sys.argv[1], sys.argv[2])
    check = zvfmt.Check("FAT")
    tmp = zvfmt.scratch_dir()
    mkfs = zvfmt.need_tool("mkfs.fat")
    if not mkfs:
        print("FAT: nothing to compare without mkfs.fat")
        return
    fsck, file_tool = zvfmt.need_tool("fsck.fat"), zvfmt.need_tool("file")
    mcopy, mmd, mdel, mdir = (zvfmt.need_tool(t) for t in ("mcopy", "mmd", "mdel", "mdir"))
    files = {"hello.txt": b"hello\n", "Long File Name.text": b"x" * 3000,
             "README": b"", "a.b.c": b"dots\n", "UPPER.TXT": b"up\n",
             "a name of more than twenty-six characters.bin": bytes(range(256))}
    for n, (name, body) in enumerate(files.items()):
        p = os.path.join(tmp, name)
        open(p, "wb").write(body)
        os.utime(p, (STAMP + 3601 * n, STAMP + 3601 * n))
    volumes = [("fat12.img", ["-F", "12", "-n", "FLOPPY", "-i", "0badf00d"], 1440),
               ("fat16.img", ["-F", "16", "-n", "DISK16", "-i", "12345678", "-s", "4"], 16384),
               ("fat32.img", ["-F", "32", "-n", "VOLUME32", "-i", "cafe0032"], 40000),
               ("nolabel.img", ["-F", "16", "-r", "64", "-R", "8", "-f", "1", "-S", "2048"], 32768)]
    for name, args, kib in volumes:
        path = os.path.join(tmp, name)
        subprocess.run([mkfs, "--invariant", "-C"] + args + [path, str(kib)], check=True,
                       capture_output=True)
        if mcopy and mmd and mdel and name != "nolabel.img":
            env = dict(os.environ, TZ="UTC0", MTOOLS_SKIP_CHECK="1")
            subprocess.run([mcopy, "-m", "-i", path] + [os.path.join(tmp, f) for f in files] +
                           ["::"], check=True, env=env)
            subprocess.run([mmd, "-i", path, "::sub dir"], check=True, env=env)
            subprocess.run([mdel, "-i", path, "::README"], check=True, env=env)
        root_at = compare_boot(zv, check, name, path, fsck, file_tool)
        if root_at is not None:
            compare_root(zv, check, name, path, root_at, mdir)
    fields = [(11, 2, "little"), (13, 1, "little"), (14, 2, "little"), (16, 1, "little"),
              (17, 2, "little"), (22, 2, "little"), (32, 4, "little")]
    views = [["-d", "fat"], ["-d", "fat", "-f", "root directory"]]
    zvfmt.check_mutations(zv, check, INI, views, os.path.join(tmp, "fat12.img"), fields)
    fields32 = [(11, 2, "little"), (13, 1, "little"), (36, 4, "little"), (44, 4, "little")]
    zvfmt.check_mutations(zv, check, INI, views, os.path.join(tmp, "fat32.img"), fields32)
    check.finish()


if __name__ == "__main__":
    main()
