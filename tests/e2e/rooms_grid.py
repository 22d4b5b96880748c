#!/usr/bin/python3
"""Writes a grid of rooms for the end-to-end saves:

    rooms_grid.py VERSION OUT.dxf     (VERSION: R12, R2000, R2018 or HEADERLESS)

COLS x ROWS rooms of 10 x 10 drawn with wall lines on layer WALLS (a 2 x 2
column stands in the first), a 2-D
polyline with bulges and widths, and a block DOOR (an arc and a line) placed
scaled, rotated and mirrored; from R2000 on the door and the polyline
make a group. HEADERLESS is an ENTITIES section alone,
without handles, as many programs write it (the lines only).
"""
import sys

import ezdxf

COLS, ROWS = 3, 2


def walls():
    for i in range(COLS + 1):
        yield (10.0 * i, 0.0), (10.0 * i, 10.0 * ROWS)
    for j in range(ROWS + 1):
        yield (0.0, 10.0 * j), (10.0 * COLS, 10.0 * j)
    # A column in the first room: an island.
    corners = [(4.0, 4.0), (6.0, 4.0), (6.0, 6.0), (4.0, 6.0)]
    for k in range(4):
        yield corners[k], corners[(k + 1) % 4]


def main(version, out):
    if version == "HEADERLESS":
        with open(out, "w") as f:
            f.write("  0\nSECTION\n  2\nENTITIES\n")
            for (x0, y0), (x1, y1) in walls():
                f.write("  0\nLINE\n  8\nWALLS\n 10\n%r\n 20\n%r\n 30\n0.0\n 11\n%r\n 21\n%r\n 31\n0.0\n"
                        % (x0, y0, x1, y1))
            f.write("  0\nENDSEC\n  0\nEOF\n")
        return
    doc = ezdxf.new(version)
    doc.layers.new("WALLS", dxfattribs={"color": 1})
    doc.layers.new("FURNITURE", dxfattribs={"color": 3})
    msp = doc.modelspace()
    for a, b in walls():
        msp.add_line(a, b, dxfattribs={"layer": "WALLS"})
    door = doc.blocks.new("DOOR", base_point=(0, 0))
    door.add_arc((0, 0), 1.0, 0, 90)
    door.add_line((0, 0), (1, 0))
    msp.add_blockref("DOOR", (50, 5), dxfattribs={"xscale": 2, "yscale": -2, "rotation": 30})
    msp.add_polyline2d([(40, 0), (45, 0), (45, 5)], dxfattribs={"layer": "FURNITURE"})
    pl = msp.query("POLYLINE").first
    first = pl.vertices[0]
    first.dxf.bulge = 0.5
    first.dxf.start_width = 0.2
    first.dxf.end_width = 0.4
    if version != "R12":
        # The door and the furniture polyline grouped: a group of the input.
        door_ref = msp.query("INSERT").first
        doc.groups.new("FURNISHING").extend([door_ref, pl])
    doc.saveas(out)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
