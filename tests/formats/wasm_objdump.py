#!/usr/bin/env python3
"""WebAssembly: the header, the sections and the exports zv prints for
modules made here by wat2wasm, compared with what wasm-objdump -h and -x
read."""
import os
import re
import subprocess
import sys

import zvfmt

INI = "examples/wasm.ini"
NAMES = {"Custom": "custom", "Type": "type", "Import": "import", "Function": "function",
         "Table": "table", "Memory": "memory", "Global": "global", "Export": "export",
         "Start": "start", "Elem": "element", "Code": "code", "Data": "data",
         "DataCount": "data count", "Tag": "tag"}

MODULES = {
    "small.wat": """(module
  (import "env" "log" (func $log (param i32)))
  (import "env" "mem" (memory 1))
  (type $t (func (param i32 i32) (result i32)))
  (func $add (type $t) (i32.add (local.get 0) (local.get 1)))
  (func (export "run") (call $log (i32.const 42)))
  (table 2 funcref)
  (elem (i32.const 0) $add)
  (global $g (mut i32) (i32.const 7))
  (export "add" (func $add))
  (export "g" (global $g))
  (export "tab" (table 0))
  (data (i32.const 16) "hello")
  (start 2))
""",
    "empty.wat": "(module)\n",
    "memory.wat": "(module (memory (export \"memory\") 2 10) (data (i32.const 0) \"%s\"))\n"
                  % ("zv" * 700),
    "many.wat": "(module\n%s)\n" % "".join(
        '  (func (export "function number %d") (result i32) (i32.const %d))\n' % (i, i * 1000)
        for i in range(150)),
}


def objdump_sections(tool, path):
    out = subprocess.run([tool, "-h", path], capture_output=True, text=True, check=True).stdout
    sections = []
    for line in out.splitlines():
        m = re.match(r"\s*(\w+) start=(0x[0-9a-f]+) end=(0x[0-9a-f]+) \(size=(0x[0-9a-f]+)\)\s*(.*)",
                     line)
        if m:
            rest = m.group(5)
            sections.append({"name": NAMES[m.group(1)], "start": int(m.group(2), 16),
                             "size": int(m.group(4), 16),
                             "count": int(rest.split()[1]) if rest.startswith("count:") else None,
                             "value": int(rest.split()[1]) if rest.startswith("start:") else None,
                             "custom": rest.strip('"') if rest.startswith('"') else None})
    return sections


def objdump_exports(tool, path):
    out = subprocess.run([tool, "-x", "-j", "Export", path], capture_output=True, text=True).stdout
    exports = []
    for line in out.splitlines():
        m = re.match(r"\s*- (\w+)\[(\d+)\].* -> \"(.*)\"$", line)
        if m:
            exports.append((m.group(3), m.group(1), int(m.group(2))))
    return exports


def leb_length(value):
    n = 1
    while value >= 0x80:
        value >>= 7
        n += 1
    return n


def compare(zv, check, objdump, path):
    tag = os.path.basename(path)
    data = open(path, "rb").read()
    top = zv.members(INI, ["-d", "wasm", path])
    check.equal(f"{tag} magic", top["magic"], "++ '.asm'")
    check.equal(f"{tag} version", int(top["version"]), int.from_bytes(data[4:8], "little"))
    # A line stops at 500 characters, so each section is read on its own.
    lines = zv.run(INI, ["-d", "wasm", "-f", "sections", "-v", "A", path]).splitlines()
    addresses = [int(line.split(" : ")[0], 0) for line in lines if " : [0x" in line]
    expected = objdump_sections(objdump, path)
    check.equal(f"{tag} sections", len(addresses), len(expected))
    if not expected:
        check.equal(f"{tag} no sections", lines, ["no elements"])
    for at, want in zip(addresses, expected):
        what = f"{tag} {want['name']} section"
        shown = zv.members(INI, ["-d", "wasm_section", "-a", hex(at), path])
        size = int(shown["size"])
        check.equal(what + " id", shown["id"], want["name"])
        check.equal(what + " size", size, want["size"])
        check.equal(what + " size bytes", (len(shown["size bytes"]) - 1) // 2, leb_length(size))
        check.equal(what + " contents start", at + 1 + leb_length(size), want["start"])
        # 249 bytes at most, on a line cut at 500 characters.
        contents = "@" + data[want["start"]:want["start"] + min(size, 249)].hex()
        check.true(f"{what} contents {shown['contents'][:40]}",
                   contents.startswith(shown["contents"]) and
                   len(shown["contents"]) >= min(len(contents), 450))
        if want["count"] is not None:
            check.equal(what + " entries", int(shown["entries"]), want["count"])
        else:
            check.equal(what + " no entries", shown["entries"], "absent")
        if want["value"] is not None:
            check.equal(what + " start function", int(shown["value"]), want["value"])
        if want["custom"] is not None:
            check.equal(what + " custom name", zvfmt.split_instance(shown["custom name"])[1],
                        '"%s"' % want["custom"])
        if want["name"] == "export":
            rows, _ = zv.elements(INI, ["-d", "wasm_section", "-a", hex(at), "-f", "exports",
                                        "-v", "++", path])
            exports = objdump_exports(objdump, path)
            check.equal(f"{tag} exports", len(rows), len(exports))
            for e, (name, kind, number) in zip(rows, exports):
                length, text = zvfmt.split_instance(e[0])
                check.equal(f"{tag} export {name}",
                            (zvfmt.quoted(text)[0], int(length), e[1], int(e[2])),
                            (name, len(name.encode()), kind, number))


def main():
    zv = zvfmt.Zv(sys.argv[1], sys.argv[2])
    check = zvfmt.Check("wasm")
    wat2wasm, objdump = zvfmt.need_tool("wat2wasm"), zvfmt.need_tool("wasm-objdump")
    if not wat2wasm or not objdump:
        print("wasm: nothing to compare without wat2wasm and wasm-objdump")
        return
    tmp = zvfmt.scratch_dir()
    for name, text in MODULES.items():
        source = os.path.join(tmp, name)
        open(source, "w").write(text)
        binary = source[:-4] + ".wasm"
        subprocess.run([wat2wasm, "--debug-names", source, "-o", binary], check=True)
        compare(zv, check, objdump, binary)
    small = os.path.join(tmp, "small.wasm")
    fields = [(9, 1, "little"), (0x1a - 1, 1, "little"), (0x45 - 1, 1, "little"),
              (0x45, 1, "little"), (0x46, 1, "little")]
    zvfmt.check_mutations(zv, check, INI, [["-d", "wasm"], ["-d", "wasm", "-f", "sections"]],
                          small, fields)
    check.finish()


if __name__ == "__main__":
    main()
