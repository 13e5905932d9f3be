#!/usr/bin/env python3
"""Java class files: the versions, constant pool, access flags, classes,
interfaces, fields, methods and attributes zv prints for classes compiled
here by javac, compared with javap -v -p."""
import os
import re
import struct
import subprocess
import sys

import zvfmt

INI = "examples/jclass.ini"
ACCESS = {
    "class": [(0x1, "ACC_PUBLIC"), (0x10, "ACC_FINAL"), (0x20, "ACC_SUPER"),
              (0x200, "ACC_INTERFACE"), (0x400, "ACC_ABSTRACT"), (0x1000, "ACC_SYNTHETIC"),
              (0x2000, "ACC_ANNOTATION"), (0x4000, "ACC_ENUM"), (0x8000, "ACC_MODULE")],
    "field": [(0x1, "ACC_PUBLIC"), (0x2, "ACC_PRIVATE"), (0x4, "ACC_PROTECTED"),
              (0x8, "ACC_STATIC"), (0x10, "ACC_FINAL"), (0x40, "ACC_VOLATILE"),
              (0x80, "ACC_TRANSIENT"), (0x1000, "ACC_SYNTHETIC"), (0x4000, "ACC_ENUM")],
    "method": [(0x1, "ACC_PUBLIC"), (0x2, "ACC_PRIVATE"), (0x4, "ACC_PROTECTED"),
               (0x8, "ACC_STATIC"), (0x10, "ACC_FINAL"), (0x20, "ACC_SYNCHRONIZED"),
               (0x40, "ACC_BRIDGE"), (0x80, "ACC_VARARGS"), (0x100, "ACC_NATIVE"),
               (0x400, "ACC_ABSTRACT"), (0x800, "ACC_STRICT"), (0x1000, "ACC_SYNTHETIC")],
}
KINDS = {1: "getField", 2: "getStatic", 3: "putField", 4: "putStatic", 5: "invokeVirtual",
         6: "invokeStatic", 7: "invokeSpecial", 8: "newInvokeSpecial", 9: "invokeInterface"}

SOURCES = {
    "Hello.java": """
import java.util.function.Supplier;
public class Hello implements Runnable, java.io.Serializable {
    private static final int BIG = 123456789;
    protected float f = 1.5f;
    volatile String s = "text";
    transient int[] counts = {1, 2, 3};
    public static void main(String[] args) throws Exception {
        Supplier<String> sup = () -> "lambda" + args.length;
        System.out.println(sup.get() + BIG + "caf\\u00e9");
    }
    public void run() { synchronized (this) { s = s + "!"; } }
    @Deprecated public native int nat();
    static float half(float x) { return x * 0.5f; }
    protected synchronized void sync(String... rest) {}
}
""",
    "Shape.java": """
public interface Shape extends Comparable<Shape> {
    int SIDES = 70000;
    double area();
    default int compareTo(Shape o) { return Double.compare(area(), o.area()); }
}
""",
    "Colour.java": """
public enum Colour { RED, GREEN, BLUE; Colour next() { return values()[(ordinal() + 1) % 3]; } }
""",
    "Point.java": """
public record Point(int x, int y) {
    public @interface Tag { String value() default "p"; }
    final class Inner { int z = x + y; }
}
""",
}


def unescape(text):
    return re.sub(r"\\u([0-9a-fA-F]{4})", lambda m: chr(int(m.group(1), 16)), text)


def javap(tool, path):
    """The header lines, the constant pool, the members with their
    descriptor, flags and attribute names, and the class's attributes."""
    out = subprocess.run([tool, "-v", "-p", path], capture_output=True, text=True,
                         check=True).stdout
    lines = out.splitlines()
    info = {"pool": {}, "members": [], "attributes": []}
    part = "header"
    member = None
    for line in lines:
        if part == "header":
            m = re.match(r"\s+(minor version|major version): (\d+)", line)
            if m:
                info[m.group(1)] = int(m.group(2))
            m = re.match(r"\s+flags: \((0x[0-9a-f]+)\)", line)
            if m:
                info["flags"] = int(m.group(1), 16)
            m = re.match(r"\s+(this_class|super_class): #(\d+)", line)
            if m:
                info[m.group(1)] = int(m.group(2))
            m = re.match(r"\s+interfaces: (\d+), fields: (\d+), methods: (\d+), attributes: (\d+)",
                         line)
            if m:
                info["counts"] = [int(v) for v in m.groups()]
            if line == "Constant pool:":
                part = "pool"
        elif part == "pool":
            m = re.match(r"\s+#(\d+) = (\w+)\s+(.*?)(?:\s+// .*)?$", line)
            if m:
                info["pool"][int(m.group(1))] = (m.group(2), m.group(3))
            elif line == "{":
                part = "members"
        elif part == "members":
            if line == "}":
                part = "attributes"
            elif re.match(r"  \S", line):
                member = {"flags": None, "descriptor": None, "attributes": [], "code": None}
                info["members"].append(member)
            else:
                m = re.match(r"    (\w+):(?: (.*))?$", line)
                if m and member is not None:
                    if m.group(1) == "descriptor":
                        member["descriptor"] = m.group(2)
                    elif m.group(1) == "flags":
                        member["flags"] = int(re.match(r"\((0x[0-9a-f]+)\)", m.group(2)).group(1),
                                              16)
                    else:
                        member["attributes"].append(m.group(1))
                m = re.match(r"\s+stack=(\d+), locals=(\d+)", line)
                if m and member is not None:
                    member["code"] = (int(m.group(1)), int(m.group(2)))
        else:
            m = re.match(r"(\w+):(?: (.*))?$", line)
            if m:
                info["attributes"].append((m.group(1), m.group(2)))
    return info


def utf8(pool, index):
    """The text of a Utf8 constant as zv shows it."""
    return zvfmt.quoted(pool[index - 1][2])[0]


def expected_constant(kind, args):
    """The values zv shows for a constant of javap's listing."""
    refs = [int(v) for v in re.findall(r"#(\d+)", args)]
    if kind == "Utf8":
        text = unescape(args).encode("utf-8")
        return [kind, str(len(text)), '"%s"' % zvfmt.printable(text)]
    if kind == "Integer":
        return [kind, "%+d" % int(args) if int(args) else "0"]
    if kind == "Float":
        value = float(args.rstrip("f"))
        return [kind, "0x%08x" % struct.unpack(">I", struct.pack(">f", value))[0]]
    if kind == "MethodHandle":
        ref_kind = int(args.split(":")[0])
        return [kind, zvfmt.mapped(ref_kind, KINDS), str(refs[0])]
    if kind in ("InvokeDynamic", "Dynamic"):
        return [kind, args.split(":")[0].lstrip("#"), str(refs[-1])]
    return [kind] + [str(r) for r in refs]


def compare(zv, check, path, listing):
    tag = os.path.basename(path)
    top = zv.members(INI, ["-d", "jclass", path])
    check.equal(f"{tag} magic", top["magic"], "++ 0xcafebabe")
    check.equal(f"{tag} minor version", int(top["minor version"]), listing["minor version"])
    check.equal(f"{tag} major version", int(top["major version"]), listing["major version"])
    check.equal(f"{tag} constant pool count", int(top["constant pool count"]),
                max(listing["pool"]) + 1)
    check.equal(f"{tag} access flags", top["access flags"],
                zvfmt.flags(listing["flags"], ACCESS["class"]))
    check.equal(f"{tag} this class", int(top["this class"]), listing["this_class"])
    check.equal(f"{tag} super class", int(top["super class"]), listing["super_class"])
    counts = [int(top[k]) for k in ("interfaces count", "fields count", "methods count",
                                    "attributes count")]
    check.equal(f"{tag} counts", counts, listing["counts"])
    pool, _ = zv.elements(INI, ["-d", "jclass", "-f", "constant pool", path])
    check.equal(f"{tag} constants", len(pool), len(listing["pool"]))
    for index, row in enumerate(pool, 1):
        kind, args = listing["pool"].get(index, ("?", ""))
        check.equal(f"{tag} constant #{index}", row, expected_constant(kind, args))
    # The interfaces, as the names of their classes.
    interfaces = zvfmt.split_instance(top["interfaces"].replace("[", "{").replace("]", "}")) \
        if counts[0] else []
    names = [utf8(pool, int(pool[int(i) - 1][1])) for i in interfaces]
    check.equal(f"{tag} interfaces", len(names), counts[0])
    members = []
    for field in ("fields", "methods"):
        out = zv.run(INI, ["-v", "A", "-d", "jclass", "-f", field, path])
        for line in out.splitlines():
            if " : [0x" in line:
                address = line.split(" : ")[0]
                members.append((field, address, zvfmt.split_instance(line.split(" : ", 2)[2])))
    check.equal(f"{tag} members", len(members), len(listing["members"]))
    for (field, address, row), want in zip(members, listing["members"]):
        what = f"{tag} {field[:-1]} {utf8(pool, int(row[1]))}"
        check.equal(what + " flags", row[0], zvfmt.flags(want["flags"], ACCESS[field[:-1]]))
        check.equal(what + " descriptor", utf8(pool, int(row[2])), want["descriptor"])
        attributes, _ = zv.elements(INI, ["-d", "jclass_" + field[:-1], "-a", address, "-f",
                                          "attributes", path])
        check.equal(what + " attributes count", int(row[3]), len(want["attributes"]))
        check.equal(what + " attributes", [utf8(pool, int(a[0])) for a in attributes],
                    want["attributes"])
        for name_index, length, body in attributes:
            if utf8(pool, int(name_index)) == "Code":
                check.equal(what + " stack and locals", body[1:9],
                            "%04x%04x" % want["code"])
            check.true(f"{what} attribute length {length} {body[:20]}",
                       len(body) - 1 == 2 * int(length) or len(body) > 400)
    attributes, _ = zv.elements(INI, ["-d", "jclass", "-f", "attributes", path])
    check.equal(f"{tag} class attributes", [utf8(pool, int(a[0])) for a in attributes],
                [name for name, _ in listing["attributes"]])
    for (name_index, length, body), (name, value) in zip(attributes, listing["attributes"]):
        if name == "SourceFile":
            check.equal(f"{tag} source file", '"%s"' % utf8(pool, int(body[1:], 16)), value)


def main():
    zv = zvfmt.Zv(sys.argv[1], sys.argv[2])
    check = zvfmt.Check("Java class")
    javac = zvfmt.need_tool("javac")
    tool = zvfmt.need_tool("javap")
    if not javac or not tool:
        # Nothing else makes or reads class files here.
        sys.exit(0)
    tmp = zvfmt.scratch_dir()
    os.chdir(tmp)
    for name, text in SOURCES.items():
        open(name, "w").write(text)
    subprocess.run([javac, "-g", "-encoding", "UTF-8"] + list(SOURCES), check=True)
    classes = sorted(name for name in os.listdir(tmp) if name.endswith(".class"))
    for name in classes:
        compare(zv, check, os.path.join(tmp, name), javap(tool, os.path.join(tmp, name)))
    path = os.path.join(tmp, "Hello.class")
    data = open(path, "rb").read()
    # The pool count, the first Utf8 length, and the counts after the pool.
    first_utf8 = data.index(b"\x01\x00\x10java/lang/Object")
    fields = [(8, 2, "big"), (first_utf8 + 1, 2, "big")]
    zvfmt.check_mutations(zv, check, INI, [["-d", "jclass"], ["-d", "jclass", "-f", "methods"],
                                           ["-d", "jclass", "-f", "constant pool"]], path, fields)
    check.finish()


if __name__ == "__main__":
    main()
