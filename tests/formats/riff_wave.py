#!/usr/bin/env python3
"""RIFF/WAVE: the chunks zv prints for sound files made by python's wave
module (with a LIST INFO chunk and a pad byte added) and written here with
struct (WAVE_FORMAT_EXTENSIBLE, IEEE float with a fact chunk, a LIST of
another type), compared with the chunk walk python does with struct and
with what the wave module reads of the format and the frames."""
import os
import struct
import sys
import wave

import zvfmt

INI = "examples/riff.ini"
FORMATS = {1: "PCM", 2: "ADPCM", 3: "IEEE float", 6: "A-law", 7: "mu-law", 0x11: "IMA ADPCM",
           0x31: "GSM 6.10", 0x50: "MPEG", 0x55: "MPEG layer 3", 0xFFFE: "extensible"}
SPEAKERS = [(1 << i, n) for i, n in enumerate(
    ["FL", "FR", "FC", "LFE", "BL", "BR", "FLC", "FRC", "BC", "SL", "SR", "TC", "TFL", "TFC", "TFR",
     "TBL", "TBC", "TBR"])]
GUID_REST = bytes.fromhex("000000001000800000aa00389b71")
LINE = 500


def chunk(kind, body):
    return kind + struct.pack("<I", len(body)) + body + (b"\0" if len(body) & 1 else b"")


def walk(data, start, end):
    """(offset, id, size, data, pad) of the chunks from start to end."""
    out, at = [], start
    while at < end and at + 8 <= len(data):
        kind, size = struct.unpack_from("<4sI", data, at)
        body = data[at + 8:at + 8 + size]
        pad = data[at + 8 + size:at + 9 + size] if size & 1 else b""
        out.append((at, kind, size, body, pad))
        at += 8 + size + len(pad)
    return out


def fmt_text(body, size):
    tag, channels, rate, byte_rate, align, bits = struct.unpack_from("<HHIIHH", body)
    values = [zvfmt.mapped(tag, FORMATS), channels, rate, byte_rate, align, bits]
    if size >= 18:
        values.append(struct.unpack_from("<H", body, 16)[0])
    if tag == 0xFFFE:
        valid, mask, sub = struct.unpack_from("<HIH", body, 18)
        values += [valid, zvfmt.flags(mask, SPEAKERS), zvfmt.mapped(sub, FORMATS),
                   "@" + body[26:40].hex()]
    return "{%s}" % ",".join(map(str, values))


def sub_chunk_texts(body, info):
    out = []
    for _, kind, size, data, pad in walk(body, 4, len(body)):
        if info:
            text = data.split(b"\0")[0]
            shown = '"%s"%s' % (zvfmt.printable(text), " z" if len(text) < len(data) else "")
        else:
            shown = "@" + data[:249].hex()
        out.append("{'%s',%d,%s,@%s}" % (zvfmt.printable(kind), size, shown, pad.hex()))
    return out


def compare(zv, check, path):
    tag = os.path.basename(path)
    data = open(path, "rb").read()
    size = struct.unpack_from("<I", data, 4)[0]
    shown = zv.members(INI, ["-d", "riff", path])
    check.equal(f"{tag} start", shown["start"], "( %s )" % zvfmt.hex_value(0, 64))
    check.equal(f"{tag} id", shown["id"], "++ 'RIFF'")
    check.equal(f"{tag} size", int(shown["size"]), size)
    check.equal(f"{tag} form type", shown["form type"], "'%s'" % data[8:12].decode())
    chunks = walk(data, 12, 8 + size)
    listed = zv.run(INI, ["-v", "A", "-d", "riff", "-f", "chunks", path]).splitlines()
    check.equal(f"{tag} chunks", [int(line.split(" : ")[0], 16) for line in listed
                                  if line.startswith("0x")], [c[0] for c in chunks])
    for i, (at, kind, size, body, pad) in enumerate(chunks):
        what = f"{tag} chunk {i}"
        m = zv.members(INI, ["-d", "riff_chunk", "-a", str(at), path])
        check.equal(what + " id", m["id"], "'%s'" % zvfmt.printable(kind))
        check.equal(what + " size", int(m["size"]), size)
        check.equal(what + " data", m["data"], ("@" + body[:249].hex())[:LINE - len("data : ")])
        check.equal(what + " pad", m["pad"], "@" + pad.hex())
        check.equal(what + " fmt", m["fmt"], fmt_text(body, size) if kind == b"fmt " else "absent")
        check.equal(what + " fact", m["fact"],
                    "{%d}" % struct.unpack_from("<I", body) if kind == b"fact" else "absent")
        if kind != b"LIST":
            check.equal(what + " LIST", m["LIST"], "absent")
            continue
        info = body[:4] == b"INFO"
        for name, wanted in (("info", info), ("sub-chunks", not info)):
            rows = [line.partition(" : ")[2] for line in zv.run(INI, [
                "-v", "+", "-d", "riff_list", "-a", str(at + 8), "-f", name, path]).splitlines()
                if line.startswith("[0x")]
            check.equal(f"{what} LIST {name}", rows, sub_chunk_texts(body, info) if wanted else [])
    return chunks


def compare_wave(check, path, chunks):
    """The format and the frame count as the wave module reads them."""
    tag = os.path.basename(path)
    try:
        with wave.open(path, "rb") as w:
            params = w.getparams()
    except (wave.Error, EOFError) as error:
        print(f"{tag}: the wave module does not read it ({error}); compared with struct alone")
        return
    fmt = next(c[3] for c in chunks if c[1] == b"fmt ")
    tag_, channels, rate, _, align, bits = struct.unpack_from("<HHIIHH", fmt)
    data = next(c for c in chunks if c[1] == b"data")
    check.equal(f"{tag} wave channels", channels, params.nchannels)
    check.equal(f"{tag} wave sample width", (bits + 7) // 8, params.sampwidth)
    check.equal(f"{tag} wave frame rate", rate, params.framerate)
    check.equal(f"{tag} wave frames", data[2] // align, params.nframes)


def python_files(tmp):
    paths = []
    plain = os.path.join(tmp, "stereo.wav")
    with wave.open(plain, "wb") as w:
        w.setnchannels(2)
        w.setsampwidth(2)
        w.setframerate(22050)
        w.writeframes(struct.pack("<40h", *range(-20, 20)))
    paths.append(plain)
    mono = os.path.join(tmp, "mono.wav")
    with wave.open(mono, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(1)
        w.setframerate(8000)
        w.writeframes(bytes(range(100, 107)))
    # The data chunk has an odd size: its pad byte, then LIST INFO.
    data = open(mono, "rb").read()
    data += b"\0" * (len(data) & 1)
    data += chunk(b"LIST", b"INFO" + chunk(b"INAM", b"a tune\0") + chunk(b"IART", b"zv\0")
                  + chunk(b"ICMT", b"no terminator"))
    open(mono, "wb").write(data[:4] + struct.pack("<I", len(data) - 8) + data[8:])
    paths.append(mono)
    # 24-bit 5.1 in WAVE_FORMAT_EXTENSIBLE, with a LIST of labels.
    fmt = struct.pack("<HHIIHHHHIH", 0xFFFE, 6, 48000, 48000 * 18, 18, 24, 22, 24, 0x3F, 1)
    fmt += GUID_REST
    samples = bytes((i * 7) % 256 for i in range(18 * 5))
    labels = b"adtl" + chunk(b"labl", struct.pack("<I", 1) + b"start\0")
    body = b"WAVE" + chunk(b"fmt ", fmt) + chunk(b"LIST", labels) + chunk(b"data", samples)
    paths.append(("surround.wav", b"RIFF" + struct.pack("<I", len(body)) + body))
    # IEEE float with a fact chunk and a format extension of size 0.
    fmt = struct.pack("<HHIIHHH", 3, 1, 44100, 44100 * 4, 4, 32, 0)
    samples = struct.pack("<5f", 0.0, 0.5, -0.5, 1.0, -1.0)
    body = b"WAVE" + chunk(b"fmt ", fmt) + chunk(b"fact", struct.pack("<I", 5)) + chunk(b"data", samples)
    paths.append(("float.wav", b"RIFF" + struct.pack("<I", len(body)) + body))
    out = []
    for item in paths:
        if isinstance(item, tuple):
            out.append(os.path.join(tmp, item[0]))
            open(out[-1], "wb").write(item[1])
        else:
            out.append(item)
    return out


def main():
    zv = zvfmt.Zv(sys.argv[1], sys.argv[2])
    check = zvfmt.Check("RIFF")
    tmp = zvfmt.scratch_dir()
    for path in python_files(tmp):
        chunks = compare(zv, check, path)
        compare_wave(check, path, chunks)
    main_file = os.path.join(tmp, "mono.wav")
    data = open(main_file, "rb").read()
    chunks = walk(data, 12, len(data))
    fields = [(4, 4, "little")] + [(c[0] + 4, 4, "little") for c in chunks]
    list_at = next(c[0] for c in chunks if c[1] == b"LIST")
    fields += [(c[0] + list_at + 8 + 4, 4, "little")
               for c in walk(data[list_at + 8:], 4, len(data) - list_at - 8)]
    zvfmt.check_cuts(zv, check, INI, ["-v", "++", "-d", "riff", "-f", "chunks"], main_file,
                     [c[0] for c in chunks])
    zvfmt.check_mutations(zv, check, INI, [["-d", "riff"], ["-v", "++", "-d", "riff", "-f", "chunks"]],
                          main_file, fields)
    check.finish()


if __name__ == "__main__":
    main()
