#!/usr/bin/env python3
"""Compiles resources/dialogs.txt into extended dialog templates.

    make_dialogs.py dialogs.txt OUTDIR   ->  OUTDIR/dialog_<id>.bin

The layout is the one the Windows resource compiler writes for DIALOGEX:
a header (version 1, signature 0xFFFF, help id, extended style, style, item
count, x, y, cx, cy, menu, class, title, then point size, weight, italic,
charset and face) and one DWORD-aligned item per control (help id, extended
style, style, x, y, cx, cy, DWORD id, class, title, extra count). Strings are
UTF-16LE with a terminating zero; the standard classes are 0xFFFF + atom.
"""
import os
import shlex
import struct
import sys

ATOMS = {"button": 0x80, "edit": 0x81, "static": 0x82, "listbox": 0x83,
         "scrollbar": 0x84, "combobox": 0x85}
DS_SETFONT = 0x40
DS_SHELLFONT = 0x48


class Error(Exception):
    pass


def number(text, where):
    try:
        return int(text, 0)
    except ValueError:
        raise Error(f"{where}: '{text}' is not a number")


def sz(text):
    return text.encode("utf-16-le") + b"\0\0"


def class_field(name):
    atom = ATOMS.get(name.lower())
    return struct.pack("<HH", 0xFFFF, atom) if atom else sz(name)


def align4(data):
    return data + b"\0" * (-len(data) % 4)


def parse(path):
    dialogs, current = [], None
    with open(path, encoding="utf-8") as f:
        for n, line in enumerate(f, 1):
            where = f"{path}:{n}"
            words = shlex.split(line, comments=True)
            if not words:
                continue
            key, args = words[0].upper(), words[1:]
            if key == "DIALOG":
                if current is not None or len(args) != 5:
                    raise Error(f"{where}: DIALOG id x y cx cy, outside another dialog")
                current = {"id": number(args[0], where),
                           "rect": [number(a, where) for a in args[1:]],
                           "style": None, "exstyle": 0, "caption": "",
                           "font": None, "controls": []}
                continue
            if current is None:
                raise Error(f"{where}: {key} outside a DIALOG")
            if key == "STYLE" and len(args) == 1:
                current["style"] = number(args[0], where)
            elif key == "EXSTYLE" and len(args) == 1:
                current["exstyle"] = number(args[0], where)
            elif key == "CAPTION" and len(args) == 1:
                current["caption"] = args[0]
            elif key == "FONT" and len(args) == 5:
                current["font"] = [number(a, where) for a in args[:4]] + [args[4]]
            elif key == "CONTROL" and len(args) == 9:
                current["controls"].append({
                    "id": number(args[0], where), "class": args[1],
                    "rect": [number(a, where) for a in args[2:6]],
                    "style": number(args[6], where), "exstyle": number(args[7], where),
                    "text": args[8]})
            elif key == "END" and not args:
                if current["style"] is None:
                    raise Error(f"{where}: dialog {current['id']} has no STYLE")
                if (current["style"] & DS_SETFONT) and current["font"] is None:
                    raise Error(f"{where}: dialog {current['id']} has DS_SETFONT but no FONT")
                dialogs.append(current)
                current = None
            else:
                raise Error(f"{where}: cannot read '{line.strip()}'")
    if current is not None:
        raise Error(f"{path}: dialog {current['id']} has no END")
    return dialogs


def compile_dialog(d):
    x, y, cx, cy = d["rect"]
    out = struct.pack("<HHIIIHhhhh", 1, 0xFFFF, 0, d["exstyle"], d["style"],
                      len(d["controls"]), x, y, cx, cy)
    out += b"\0\0"  # no menu
    out += b"\0\0"  # the standard dialog class
    out += sz(d["caption"])
    if d["style"] & DS_SETFONT:
        points, weight, italic, charset, face = d["font"]
        out += struct.pack("<HHBB", points, weight, italic, charset) + sz(face)
    for c in d["controls"]:
        out = align4(out)
        cx0, cy0, cw, ch = c["rect"]
        out += struct.pack("<IIIhhhhI", 0, c["exstyle"], c["style"], cx0, cy0, cw, ch,
                           c["id"] & 0xFFFFFFFF)
        out += class_field(c["class"])
        out += sz(c["text"])
        out += struct.pack("<H", 0)  # no creation data
    return out


def main(argv):
    if len(argv) != 3:
        print("usage: make_dialogs.py dialogs.txt OUTDIR", file=sys.stderr)
        return 2
    try:
        dialogs = parse(argv[1])
    except (Error, OSError) as e:
        print(f"make_dialogs.py: {e}", file=sys.stderr)
        return 1
    os.makedirs(argv[2], exist_ok=True)
    for d in dialogs:
        data = compile_dialog(d)
        target = os.path.join(argv[2], f"dialog_{d['id']}.bin")
        # Rewrite only on change, so that an unchanged template rebuilds nothing.
        if not os.path.exists(target) or open(target, "rb").read() != data:
            with open(target, "wb") as f:
                f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
