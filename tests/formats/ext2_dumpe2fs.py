#!/usr/bin/env python3
"""ext2, ext3 and ext4: the superblock and the group descriptors zv prints
for volumes made here by mke2fs, compared with what dumpe2fs -h reads and
with the group lines of dumpe2fs."""
import os
import re
import subprocess
import sys

import zvfmt

INI = "examples/ext2.ini"


def dumpe2fs(tool, path, header):
    out = subprocess.run([tool] + (["-h"] if header else []) + [path], capture_output=True,
                         text=True, check=True, env=dict(os.environ, TZ="UTC0")).stdout
    return out


def header_values(out):
    values = {}
    for line in out.splitlines():
        name, sep, value = line.partition(":")
        if sep and not line.startswith(" "):
            values[name.strip()] = value.strip()
    return values


def group_lines(out):
    """Per group: block bitmap, inode bitmap, inode table, free blocks, free
    inodes, directories, unused inodes or None, csum or None, flags, and the
    checksums of the bitmaps or None."""
    groups = []
    for block in re.split(r"^(?=Group \d+:)", out, flags=re.M)[1:]:
        head = re.match(r"Group (\d+): \(Blocks [^)]*\)(?: csum (0x[0-9a-f]+))?(?: \[([^\]]*)\])?",
                        block)
        counts = re.search(r"(\d+) free blocks, (\d+) free inodes, (\d+) directories"
                           r"(?:, (\d+) unused inodes)?", block)
        bitmap = re.search(r"Block bitmap at (\d+)[^\n]*?(?:, csum (0x[0-9a-f]+))?\n", block)
        inodes = re.search(r"Inode bitmap at (\d+)[^\n]*?(?:, csum (0x[0-9a-f]+))?\n", block)
        groups.append({
            "block bitmap": int(bitmap.group(1)),
            "block bitmap csum": int(bitmap.group(2), 16) if bitmap.group(2) else None,
            "inode bitmap": int(inodes.group(1)),
            "inode bitmap csum": int(inodes.group(2), 16) if inodes.group(2) else None,
            "inode table": int(re.search(r"Inode table at (\d+)", block).group(1)),
            "free blocks": int(counts.group(1)), "free inodes": int(counts.group(2)),
            "directories": int(counts.group(3)),
            "unused inodes": int(counts.group(4)) if counts.group(4) else None,
            "checksum": int(head.group(2), 16) if head.group(2) else None,
            "flags": head.group(3).split(", ") if head.group(3) else [],
        })
    return groups


def uuid_text(shown):
    parts = shown.strip("{}").split(",")
    widths = (8, 4, 4, 4, 12)
    return "-".join("%0*x" % (w, int(p, 0)) for w, p in zip(widths, parts))


def time_text(shown):
    return shown if not shown.startswith("Thu Jan  1 00:00:00 1970") else "n/a"


def features(shown):
    names = []
    for key in ("compatible features", "incompatible features", "read-only features"):
        names += [n for n in shown[key].split("|") if n != "0"]
    return names


def compare(zv, check, tool, path):
    tag = os.path.basename(path)
    h = header_values(dumpe2fs(tool, path, True))
    s = zv.members(INI, ["-d", "ext2_superblock", "-a", "0x400", path])
    same = lambda what, shown, want: check.equal(f"{tag} {what}", shown, want)
    same("magic", s["magic"], "++ 0x" + h["Filesystem magic number"][2:].lower())
    same("volume name", s["volume name"], '"%s" z' % ("" if h["Filesystem volume name"] == "<none>"
                                                      else h["Filesystem volume name"]))
    same("last mounted", s["last mounted"],
         '"%s" z' % ("" if h["Last mounted on"] == "<not available>" else h["Last mounted on"]))
    same("uuid", uuid_text(s["uuid"]), h["Filesystem UUID"])
    same("revision", "%d (%s)" % (1 if s["revision"] == "dynamic" else 0, s["revision"]),
         h["Filesystem revision #"])
    same("features", sorted(features(s)), sorted(h["Filesystem features"].split()))
    same("flags", s["flags"].split("|"), h["Filesystem flags"].split())
    same("default mount options", s["default mount options"].split("|"),
         h["Default mount options"].split())
    same("state", s["state"], h["Filesystem state"])
    same("errors", s["errors"], h["Errors behavior"])
    same("creator os", s["creator os"], h["Filesystem OS type"])
    numbers = [("inodes", "Inode count"), ("blocks", "Block count"),
               ("reserved blocks", "Reserved block count"), ("free blocks", "Free blocks"),
               ("free inodes", "Free inodes"), ("first data block", "First block"),
               ("block size", "Block size"), ("reserved gdt blocks", "Reserved GDT blocks"),
               ("blocks per group", "Blocks per group"), ("inodes per group", "Inodes per group"),
               ("clusters per group", "Fragments per group"), ("mount count", "Mount count"),
               ("max mount count", "Maximum mount count"), ("first inode", "First inode"),
               ("inode size", "Inode size"), ("min extra isize", "Required extra isize"),
               ("want extra isize", "Desired extra isize"), ("journal inode", "Journal inode"),
               ("descriptor size", "Group descriptor size"),
               ("overhead clusters", "Overhead clusters"),
               ("inode blocks per group", "Inode blocks per group"),
               ("error count", "FS Error count")]
    check.true(f"{tag} descriptor size valid", s["descriptor size"].startswith("++ "))
    s["descriptor size"] = s["descriptor size"][3:]
    for field, key in numbers:
        if key in h:
            same(field, int(s[field]), int(h[key].split()[0]))
    if h.get("Lifetime writes", "").endswith(" kB"):
        same("kbytes written", int(s["kbytes written"]), int(h["Lifetime writes"].split()[0]))
    if "Mount options" in h:
        same("mount options", s["mount options"], '"%s" z' % h["Mount options"])
    if "Backup block groups" in h:
        same("backup groups", s["backup groups"],
             "[%s]" % ",".join(h["Backup block groups"].split()))
    same("fragment size", 1024 << int(s["log cluster size"]), int(h["Fragment size"]))
    same("check interval", int(s["check interval"]), int(h["Check interval"].split()[0]))
    same("reserved uid", int(s["reserved uid"]), int(h["Reserved blocks uid"].split()[0]))
    same("reserved gid", int(s["reserved gid"]), int(h["Reserved blocks gid"].split()[0]))
    for field, key in (("created", "Filesystem created"), ("mount time", "Last mount time"),
                       ("write time", "Last write time"), ("last check", "Last checked")):
        same(field, time_text(s[field]), h[key])
    same("hash version", s["hash version"], h["Default directory hash"])
    same("hash seed", uuid_text(s["hash seed"]), h["Directory Hash Seed"])
    if "Flex block group size" in h:
        same("flex groups", 1 << int(s["log groups per flex"]), int(h["Flex block group size"]))
    if "Checksum type" in h:
        same("checksum type", s["checksum type"], h["Checksum type"])
        same("checksum", s["checksum"], h["Checksum"])
    if "Journal backup" in h:
        same("journal backup", s["journal backup type"],
             "0x01" if h["Journal backup"] == "inode blocks" else s["journal backup type"])

    wide = "64bit" in h["Filesystem features"]
    same("descriptor form", (s["groups"] == "absent", s["groups64"] == "absent"), (wide, not wide))
    rows, _ = zv.elements(INI, ["-d", "ext2_superblock", "-a", "0x400", "-f",
                                "groups64" if wide else "groups", "-v", "+", path])
    groups = group_lines(dumpe2fs(tool, path, False))
    same("groups", len(rows), len(groups))
    for i, (row, g) in enumerate(zip(rows, groups)):
        what = f"group {i}"
        if wide:
            names = ["block bitmap", "inode bitmap", "inode table", "free blocks", "free inodes",
                     "directories", "unused inodes", "block bitmap csum", "inode bitmap csum"]
            values = dict(zip(names, row[23:32]))
        else:
            names = ["block bitmap", "inode bitmap", "inode table", "free blocks", "free inodes",
                     "directories", "flags", "exclude bitmap", "block bitmap csum",
                     "inode bitmap csum", "unused inodes", "checksum"]
            values = dict(zip(names, row))
        values["flags"], values["checksum"] = row[6], row[11]
        for name in ("block bitmap", "inode bitmap", "inode table", "free blocks", "free inodes",
                     "directories"):
            same(f"{what} {name}", int(values[name]), g[name])
        if g["unused inodes"] is not None:
            same(f"{what} unused inodes", int(values["unused inodes"]), g["unused inodes"])
        if g["checksum"] is not None:
            same(f"{what} checksum", int(values["checksum"], 0), g["checksum"])
        for name in ("block bitmap csum", "inode bitmap csum"):
            if g[name] is not None:
                same(f"{what} {name}", int(values[name], 0), g[name])
        same(f"{what} flags", values["flags"],
             "|".join(g["flags"]) if g["flags"] else "0")


def main():
    zv = zvfmt.Zv(sys.argv[1], sys.argv[2])
    check = zvfmt.Check("ext2")
    mke2fs, tool = zvfmt.need_tool("mke2fs"), zvfmt.need_tool("dumpe2fs")
    if not mke2fs or not tool:
        print("ext2: nothing to compare without mke2fs and dumpe2fs")
        return
    tune2fs = zvfmt.need_tool("tune2fs")
    tmp = zvfmt.scratch_dir()
    env = dict(os.environ, E2FSPROGS_FAKE_TIME="1600000000", MKE2FS_CONFIG="/dev/null")
    common = ["-q", "-F", "-E", "hash_seed=11111111-2222-3333-4444-555555555555"]
    volumes = [
        ("ext2.img", ["-t", "ext2", "-L", "two", "-g", "1024", "-b", "1024",
                      "-U", "01234567-89ab-cdef-0123-456789abcdef"], "8M"),
        ("ext3.img", ["-t", "ext3", "-L", "three", "-b", "4096", "-g", "1024", "-j",
                      "-U", "11111111-89ab-cdef-0123-456789abcdef"], "16M"),
        ("ext4.img", ["-t", "ext4", "-L", "four", "-b", "1024", "-g", "2048",
                      "-O", "has_journal,extent,64bit,flex_bg,metadata_csum,huge_file,dir_nlink,"
                      "extra_isize,dir_index,filetype,sparse_super,large_file",
                      "-U", "22222222-89ab-cdef-0123-456789abcdef"], "8M"),
        ("ext4-32.img", ["-t", "ext4", "-L", "narrow descs", "-b", "2048", "-g", "2048",
                         "-O", "^64bit,uninit_bg,extent,flex_bg,sparse_super2", "-U",
                         "33333333-89ab-cdef-0123-456789abcdef"], "12M"),
    ]
    for name, args, size in volumes:
        path = os.path.join(tmp, name)
        subprocess.run([mke2fs] + common + args + [path, size], check=True, env=env,
                       capture_output=True)
        if name == "ext2.img" and tune2fs:
            subprocess.run([tune2fs, "-E", "mount_opts=nodelalloc", path],
                           check=True, env=env, capture_output=True)
        compare(zv, check, tool, path)
    fields = [(0x400 + 4, 4, "little"), (0x400 + 20, 4, "little"), (0x400 + 24, 4, "little"),
              (0x400 + 32, 4, "little"), (0x400 + 96, 4, "little"), (0x400 + 336, 4, "little"),
              (0x400 + 254, 2, "little")]
    views = [["-d", "ext2"], ["-d", "ext2_superblock", "-a", "0x400", "-f", "groups64"],
             ["-d", "ext2_superblock", "-a", "0x400", "-f", "groups"]]
    zvfmt.check_mutations(zv, check, INI, views, os.path.join(tmp, "ext4.img"), fields)
    check.finish()


if __name__ == "__main__":
    main()
