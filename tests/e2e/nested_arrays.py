#!/usr/bin/python3
"""Writes a drawing of block arrays nested in one another:

    nested_arrays.py LEVELS COLUMNS ROWS OUT.dxf

The block SQUARE holds one closed polyline square of side 1. ARRAY1 holds an
array of COLUMNS x ROWS references to SQUARE (one INSERT with row and column
counts), ARRAY2 the same array of ARRAY1, and so on; model space holds the
array of the last one. Exploded in full the drawing gives (COLUMNS x ROWS)
to the power LEVELS squares, whatever the few kilobytes of the file.
"""
import sys

import ezdxf


def main(levels, columns, rows, out):
    doc = ezdxf.new("R2018")
    square = doc.blocks.new("SQUARE", base_point=(0, 0))
    square.add_lwpolyline([(0, 0), (1, 0), (1, 1), (0, 1)], close=True)
    name, width, height = "SQUARE", 1.0, 1.0
    for level in range(1, levels + 1):
        dx, dy = 2.0 * width, 2.0 * height
        width, height = columns * dx, rows * dy
        owner = doc.modelspace() if level == levels else doc.blocks.new("ARRAY%d" % level)
        ref = owner.add_blockref(name, (0, 0))
        ref.grid(size=(rows, columns), spacing=(dy, dx))
        name = "ARRAY%d" % level
    doc.saveas(out)


if __name__ == "__main__":
    main(int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4])
