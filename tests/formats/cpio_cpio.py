#!/usr/bin/env python3
"""cpio: the members zv prints for archives made here by cpio (new, crc
and portable formats), compared with cpio -itvn (type and mode, links,
owner, size, date, name), with the data cpio extracts and with struct for
the raw header numbers that cpio does not print."""
import os
import shutil
import stat
import subprocess
import sys
import time

import zvfmt

INI = "examples/cpio.ini"
TYPES = {"FIFO": 1, "character device": 2, "directory": 4, "block device": 6, "regular file": 8,
         "symbolic link": 10, "socket": 12}
NEWC = [("magic", 6), ("c_ino", 8), ("c_mode", 8), ("c_uid", 8), ("c_gid", 8), ("c_nlink", 8),
        ("c_mtime", 8), ("c_filesize", 8), ("c_devmajor", 8), ("c_devminor", 8),
        ("c_rdevmajor", 8), ("c_rdevminor", 8), ("c_namesize", 8), ("c_check", 8)]
NEWC_NAMES = ["magic", "c_ino", "inode", "c_mode", "type", "mode", "c_uid", "user id", "c_gid",
              "group id", "c_nlink", "links", "c_mtime", "modified", "c_filesize", "file size",
              "c_devmajor", "device major", "c_devminor", "device minor", "c_rdevmajor",
              "rdev major", "c_rdevminor", "rdev minor", "c_namesize", "name size", "c_check",
              "checksum", "name", "name padding", "data", "data padding"]
ODC = [("magic", 6), ("c_dev", 6), ("c_ino", 6), ("c_mode", 6), ("c_uid", 6), ("c_gid", 6),
       ("c_nlink", 6), ("c_rdev", 6), ("c_mtime", 11), ("c_namesize", 6), ("c_filesize", 11)]
ODC_NAMES = ["magic", "c_dev", "device", "c_ino", "inode", "c_mode", "type", "mode", "c_uid",
             "user id", "c_gid", "group id", "c_nlink", "links", "c_rdev", "rdev", "c_mtime",
             "modified", "c_namesize", "name size", "c_filesize", "file size", "name", "data"]
# The computed field beside each number in text.
VALUES = {"c_ino": "inode", "c_uid": "user id", "c_gid": "group id", "c_nlink": "links",
          "c_filesize": "file size", "c_devmajor": "device major", "c_devminor": "device minor",
          "c_rdevmajor": "rdev major", "c_rdevminor": "rdev minor", "c_namesize": "name size",
          "c_dev": "device", "c_rdev": "rdev"}


def raw_members(data, odc):
    """Each member's header texts, name, data and paddings, by struct-free
    slicing of the header layout."""
    out, at = [], 0
    layout = ODC if odc else NEWC
    base = 8 if odc else 16
    while True:
        texts, pos = {}, at
        for name, width in layout:
            texts[name] = data[pos:pos + width]
            pos += width
        namesize = int(texts["c_namesize"], base)
        filesize = int(texts["c_filesize"], base)
        name = data[pos:pos + namesize]
        pos += namesize
        name_pad = b"" if odc else data[pos:pos + (4 - pos % 4) % 4]
        pos += len(name_pad)
        body = data[pos:pos + filesize]
        pos += filesize
        data_pad = b"" if odc else data[pos:pos + (4 - pos % 4) % 4]
        pos += len(data_pad)
        out.append((texts, name, name_pad, body, data_pad, at))
        at = pos
        if name == b"TRAILER!!!\0":
            return out


def listing(path):
    tool = zvfmt.need_tool("cpio")
    if not tool:
        return None
    with open(path, "rb") as f:
        out = subprocess.run([tool, "-itvn", "--quiet"], stdin=f, capture_output=True, text=True,
                             check=True, env=dict(os.environ, TZ="UTC0")).stdout
    return [line.split(None, 8) for line in out.splitlines()]


def extracted(path, name):
    with open(path, "rb") as f:
        return subprocess.run(["cpio", "-i", "--quiet", "--to-stdout", name], stdin=f,
                              capture_output=True, check=True).stdout


def compare(zv, check, path, odc):
    tag = os.path.basename(path)
    data = open(path, "rb").read()
    rows, _ = zv.elements(INI, ["-d", "cpio_odc_archive" if odc else "cpio", "-f", "entries",
                                path])
    members = raw_members(data, odc)
    check.equal(f"{tag} members", len(rows), len(members))
    listed = listing(path)
    if listed is not None:
        check.equal(f"{tag} members as cpio -t", len(rows), len(listed) + 1)
    base = 8 if odc else 16
    for i, (row, (texts, name, name_pad, body, data_pad, _)) in enumerate(zip(rows, members)):
        shown = dict(zip(ODC_NAMES if odc else NEWC_NAMES, row))
        what = f"{tag} {name[:-1].decode()}"
        check.equal(what + " magic", shown["magic"], '"%s"' % texts["magic"].decode())
        for key, text in texts.items():
            if key == "magic":
                continue
            check.equal(f"{what} {key}", shown[key], '"%s"' % zvfmt.printable(text))
            if key in VALUES:
                check.equal(f"{what} {VALUES[key]}", int(shown[VALUES[key]]), int(text, base))
        mode = int(texts["c_mode"], base)
        check.equal(what + " type", TYPES.get(shown["type"], 0), mode >> 12 if mode else 0)
        check.equal(what + " mode", int(shown["mode"], 0), mode & 0o7777)
        check.equal(what + " modified", shown["modified"],
                    time.strftime("%a %b %e %H:%M:%S %Y", time.gmtime(int(texts["c_mtime"], base))))
        if not odc:
            check.equal(what + " checksum", int(shown["checksum"], 0), int(texts["c_check"], 16))
            check.equal(what + " name padding", shown["name padding"], "@" + name_pad.hex())
            check.equal(what + " data padding", shown["data padding"], "@" + data_pad.hex())
            check.true(what + " name ends a word", (110 + len(name) + len(name_pad)) % 4 == 0)
        check.equal(what + " name", shown["name"], '"%s" z' % zvfmt.printable(name[:-1]))
        check.equal(what + " data", shown["data"], "@" + body.hex())
        if listed is None or i >= len(listed):
            continue
        # cpio -itvn: mode, links, uid, gid, size (or major, minor), date, name.
        entry = listed[i]
        type_bits = TYPES.get(shown["type"], 0) << 12
        check.equal(what + " mode as cpio -t", stat.filemode(type_bits | int(shown["mode"], 0)),
                    entry[0])
        check.equal(what + " links as cpio -t", int(shown["links"]), int(entry[1]))
        check.equal(what + " user id as cpio -t", int(shown["user id"]), int(entry[2]))
        check.equal(what + " group id as cpio -t", int(shown["group id"]), int(entry[3]))
        rest = entry[4:]
        if type_bits in (0x2000, 0x6000):
            rest = " ".join(rest).split(None, 5)
            major = shown["rdev" if odc else "rdev major"]
            check.equal(what + " device as cpio -t", rest[0] + rest[1],
                        ("%d," % (int(major) >> 8 if odc else int(major))) +
                        str(int(major) & 0xff if odc else int(shown["rdev minor"])))
            rest = rest[1:]
        else:
            check.equal(what + " size as cpio -t", int(shown["file size"]), int(rest[0]))
        date = time.gmtime(int(texts["c_mtime"], base))
        check.equal(what + " date as cpio -t", rest[1:4],
                    [time.strftime("%b", date), str(date.tm_mday), str(date.tm_year)])
        listed_name = rest[4].split(" -> ")[0] if len(rest) > 4 else ""
        check.equal(what + " name as cpio -t", zvfmt.quoted(shown["name"])[0], listed_name)
        if type_bits == 0x8000 and int(shown["file size"]) and shutil.which("cpio"):
            check.equal(what + " data as cpio -i", shown["data"],
                        "@" + extracted(path, listed_name).hex())


def newc_archive(path, members):
    """A new-format archive written here, for when cpio is missing: each
    member a (name, mode, data)."""
    out = b""
    for ino, (name, mode, data) in enumerate(members + [("TRAILER!!!", 0, b"")]):
        name = name.encode() + b"\0"
        fields = [ino + 1 if mode else 0, mode, 1000, 100, 1, 1577934245 if mode else 0, len(data),
                  8, 1, 0, 0, len(name), 0]
        out += b"070701" + b"".join(b"%08X" % v for v in fields) + name
        out += bytes(-len(out) % 4) + data
        out += bytes(-len(out) % 4)
    open(path, "wb").write(out + bytes(-len(out) % 512))


def main():
    zv = zvfmt.Zv(sys.argv[1], sys.argv[2])
    check = zvfmt.Check("cpio")
    tmp = zvfmt.scratch_dir()
    os.chdir(tmp)
    os.mkdir("tree")
    os.chdir("tree")
    open("hello.txt", "w").write("hello\n")
    open("empty", "w").close()
    os.mkdir("sub")
    open("sub/odd", "wb").write(bytes(range(1, 8)))
    open("sub/" + "n" * 150, "w").write("a long name\n")
    os.symlink("hello.txt", "link")
    os.link("hello.txt", "hard")
    names = ["hello.txt", "hard", "empty", "sub", "sub/odd", "sub/" + "n" * 150, "link"]
    try:
        os.mknod("dev", 0o600 | stat.S_IFCHR, os.makedev(4, 64))
        names.append("dev")
    except OSError:
        pass
    for name in names:
        os.utime(name, (1577934245, 1577934245), follow_symlinks=False)
    archives = []
    tool = zvfmt.need_tool("cpio")
    if tool:
        for fmt, odc in (("newc", False), ("crc", False), ("odc", True)):
            path = os.path.join(tmp, fmt + ".cpio")
            with open(path, "wb") as out:
                subprocess.run([tool, "-o", "--quiet", "-H", fmt], input="\n".join(names).encode(),
                               stdout=out, check=True)
            archives.append((path, odc))
    made = os.path.join(tmp, "python.cpio")
    newc_archive(made, [("file", 0o100640, b"abcde"), ("dir", 0o40755, b""),
                        ("link", 0o120777, b"file")])
    archives.append((made, False))
    for path, odc in archives:
        compare(zv, check, path, odc)
    if archives:
        path = archives[0][0]
        starts = [m[5] for m in raw_members(open(path, "rb").read(), False)]
        fields = [(at + off, 8, "big") for at in starts[:4] for off in (54, 94)]
        zvfmt.check_mutations(zv, check, INI, [["-d", "cpio", "-f", "entries"], ["-d", "cpio"]],
                              path, fields)
    check.finish()


if __name__ == "__main__":
    main()
