#!/usr/bin/env python3
"""SQLite: the database header and the b-tree page header of page 1 zv
prints for databases made here by the sqlite3 command line and by python's
sqlite3 module, compared with the pragmas that sqlite3 reads and with its
dbstat table (and struct for the header fields that neither shows)."""
import os
import sqlite3
import struct
import subprocess
import sys

import zvfmt

INI = "examples/sqlite.ini"
PAGE_TYPES = {2: "interior index", 5: "interior table", 10: "leaf index", 13: "leaf table"}
PRAGMAS = ["page_size", "page_count", "freelist_count", "schema_version", "user_version",
           "application_id", "encoding", "auto_vacuum", "journal_mode", "default_cache_size"]


def pragmas(cli, path):
    script = "; ".join("pragma " + p for p in PRAGMAS) + ";"
    if cli:
        out = subprocess.run([cli, path, script], capture_output=True, text=True,
                             check=True).stdout.split("\n")
    else:
        with sqlite3.connect(path) as db:
            out = [str(db.execute("pragma " + p).fetchone()[0]) for p in PRAGMAS]
    return dict(zip(PRAGMAS, out))


def page_one_stat(path):
    """ncell, type, unused bytes and the right child of page 1, by dbstat."""
    with sqlite3.connect(path) as db:
        try:
            rows = db.execute("select pageno, pagetype, ncell, path, unused from dbstat "
                              "where name = 'sqlite_schema' order by path").fetchall()
        except sqlite3.OperationalError:
            return None
    root = [r for r in rows if r[3] == "/"][0]
    right = None
    if root[1] == "internal":
        right = [r[0] for r in rows if r[3] == "/%03x/" % root[2]][0]
    return {"pageno": root[0], "type": root[1], "cells": root[2], "unused": root[4],
            "right child": right}


def freeblock_bytes(data, first):
    total, seen = 0, set()
    while first and first not in seen:
        seen.add(first)
        first, size = struct.unpack_from(">HH", data, first)
        total += size
    return total


def compare(zv, check, cli, version, path):
    tag = os.path.basename(path)
    data = open(path, "rb").read()
    h = zv.members(INI, ["-d", "sqlite_header", path])
    p = pragmas(cli, path)
    same = lambda what, shown, want: check.equal(f"{tag} {what}", shown, want)
    same("magic", h["magic"], '++ "SQLite format 3" z')
    same("page size", int(h["page size"]), int(p["page_size"]))
    same("page size raw", int(h["page size raw"]),
         1 if int(p["page_size"]) == 65536 else int(p["page_size"]))
    same("pages", int(h["pages"]), int(p["page_count"]))
    same("freelist pages", int(h["freelist pages"]), int(p["freelist_count"]))
    same("schema cookie", int(h["schema cookie"]), int(p["schema_version"]))
    same("user version", int(h["user version"]), int(p["user_version"]))
    same("application id", int(h["application id"], 0), int(p["application_id"]) & 0xFFFFFFFF)
    same("text encoding", h["text encoding"], p["encoding"])
    # 0 in the header stands for the library's own default.
    if int(h["default cache size"]) != 0:
        same("default cache size", int(h["default cache size"]), int(p["default_cache_size"]))
    vacuum = int(p["auto_vacuum"])
    same("largest root page set", int(h["largest root page"]) != 0, vacuum != 0)
    same("incremental vacuum", int(h["incremental vacuum"]), 1 if vacuum == 2 else 0)
    wal = "WAL" if p["journal_mode"] == "wal" else "legacy"
    same("write version", h["write version"], wal)
    same("read version", h["read version"], wal)
    if version:
        same("sqlite version", int(h["sqlite version"]), version)
    raw = struct.unpack_from(">BBBBIIII", data, 20)
    for i, name in enumerate(["reserved bytes", "max payload fraction", "min payload fraction",
                              "leaf payload fraction"]):
        same(name, int(h[name]), raw[i])
    same("change counter", int(h["change counter"]), raw[4])
    same("first freelist trunk", int(h["first freelist trunk"]), raw[6])
    same("version valid for", int(h["version valid for"]), raw[4])
    same("schema format", int(h["schema format"]), struct.unpack_from(">I", data, 44)[0])

    b = zv.members(INI, ["-d", "sqlite_btree", "-a", "100", path])
    kind = data[100]
    same("page 1 type", b["type"], zvfmt.mapped(kind, PAGE_TYPES))
    stat = page_one_stat(path)
    cells = int(b["cell count"])
    if stat:
        same("page 1 type (dbstat)", b["type"].split()[0],
             "interior" if stat["type"] == "internal" else "leaf")
        same("page 1 cells", cells, stat["cells"])
        header = 12 if kind in (2, 5) else 8
        content = int(b["cell content"]) or 65536
        unused = (content - (100 + header + 2 * cells) + int(b["fragmented bytes"]) +
                  freeblock_bytes(data, int(b["first freeblock"])))
        same("page 1 unused bytes", unused, stat["unused"])
        same("page 1 right child",
             b["right child"], "absent" if stat["right child"] is None else str(stat["right child"]))
    lines = zv.run(INI, ["-d", "sqlite_btree", "-a", "100", "-f", "cells", path]).splitlines()
    shown = [int(line.partition(" : ")[2]) for line in lines]
    at = 100 + (12 if kind in (2, 5) else 8)
    same("page 1 cell pointers", shown, list(struct.unpack_from(">%dH" % cells, data, at)))
    check.true(f"{tag} cell pointers within the page",
               all(int(b["cell content"]) <= v < int(h["page size"]) for v in shown))
    whole = zv.members(INI, ["-d", "sqlite", path])
    same("sqlite view page 1", whole["page 1"],
         "{%s,%s,%s,%s,%s,%s[%s]}" % (b["type"], b["first freeblock"], b["cell count"],
                                      b["cell content"], b["fragmented bytes"],
                                      "" if b["right child"] == "absent" else b["right child"] + ",",
                                      ",".join(map(str, shown))))


def main():
    zv = zvfmt.Zv(sys.argv[1], sys.argv[2])
    check = zvfmt.Check("SQLite")
    tmp = zvfmt.scratch_dir()
    cli = zvfmt.need_tool("sqlite3")
    databases = []
    if cli:
        version = subprocess.run([cli, "--version"], capture_output=True, text=True).stdout
        major, minor, patch = map(int, version.split()[0].split(".")[:3])
        cli_version = major * 1000000 + minor * 1000 + patch
        scripts = {
            "small.db": "pragma page_size=1024; pragma application_id=1234; pragma user_version=7;"
                        "create table t(a, b); insert into t values(1, 'x');"
                        "create index ti on t(b); create table u(x);",
            "interior.db": "pragma page_size=512; pragma auto_vacuum=2;" +
                           "".join(f"create table t{i}(a integer primary key, b text);"
                                   for i in range(60)) +
                           "".join(f"drop table t{i};" for i in range(0, 60, 2)),
            "wide.db": "pragma page_size=65536; pragma encoding='UTF-16be';"
                       "pragma journal_mode=wal; pragma default_cache_size=-500;"
                       "create table w(a); insert into w values('wide');",
            "utf16le.db": "pragma encoding='UTF-16le'; pragma auto_vacuum=1;"
                          "pragma application_id=-2; create table a(x); create table b(y);"
                          "insert into a values(randomblob(9000)); delete from a;",
        }
        for name, script in scripts.items():
            path = os.path.join(tmp, name)
            subprocess.run([cli, path, script], check=True, capture_output=True)
            databases.append((path, cli, cli_version))
        check.true("wide.db keeps a cache size", struct.unpack_from(">i", open(
            os.path.join(tmp, "wide.db"), "rb").read(), 48)[0] != 0)
    path = os.path.join(tmp, "python.db")
    with sqlite3.connect(path) as db:
        db.execute("pragma page_size=4096")
        db.execute("create table people(name text, age integer)")
        db.executemany("insert into people values(?, ?)", [(f"p{i}", i) for i in range(200)])
        db.execute("create index by_age on people(age)")
    db.close()
    databases.append((path, None, sqlite3.sqlite_version_info[0] * 1000000 +
                      sqlite3.sqlite_version_info[1] * 1000 + sqlite3.sqlite_version_info[2]))
    for path, tool, version in databases:
        compare(zv, check, tool, version, path)
    fields = [(16, 2, "big"), (28, 4, "big"), (32, 4, "big"), (36, 4, "big"), (103, 2, "big"),
              (105, 2, "big"), (108, 4, "big")]
    views = [["-d", "sqlite"], ["-d", "sqlite_btree", "-a", "100", "-f", "cells"]]
    zvfmt.check_mutations(zv, check, INI, views, databases[0][0], fields)
    if cli:
        zvfmt.check_mutations(zv, check, INI, views, databases[1][0], fields)
    check.finish()


if __name__ == "__main__":
    main()
