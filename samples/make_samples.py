#!/usr/bin/python3
"""Writes the sample drawings of samples/ and the small test drawings of
tests/dxf/data/. Run with Debian's own python3 (python3-ezdxf):

    /usr/bin/python3 samples/make_samples.py

The output is deterministic (fixed handles seed, no time stamps that change
between runs are relied upon), so regenerated files only differ in the header's
date variables.
"""
import io
import math
import os
import sys

import ezdxf
from ezdxf.math import Vec3, Matrix44

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
TEST_DATA = os.path.join(ROOT, "tests", "dxf", "data")


def layers(doc, specs):
    for name, color in specs:
        doc.layers.add(name, color=color)


# --- floor plan -----------------------------------------------------------------
def wall_rect(msp, x0, y0, x1, y1, gaps=()):
    """One room outline of single lines; `gaps` lists (side, at, width) openings."""
    corners = [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]
    for side in range(4):
        a = Vec3(corners[side])
        b = Vec3(corners[(side + 1) % 4])
        cuts = sorted((at, w) for s, at, w in gaps if s == side)
        length = (b - a).magnitude
        d = (b - a).normalize()
        t = 0.0
        for at, w in cuts:
            msp.add_line(a + d * t, a + d * at, dxfattribs={"layer": "WALLS"})
            t = at + w
        msp.add_line(a + d * t, a + d * length, dxfattribs={"layer": "WALLS"})


def floor_plan():
    doc = ezdxf.new("R2018", setup=True)
    layers(doc, [("WALLS", 7), ("DOORS", 1), ("TEXT", 3), ("FURNITURE", 8)])
    doc.layers.get("FURNITURE").off()
    msp = doc.modelspace()
    # Outer shell: a double wall as two closed polylines.
    msp.add_lwpolyline([(0, 0), (12, 0), (12, 8), (0, 8)], close=True,
                       dxfattribs={"layer": "WALLS"})
    msp.add_lwpolyline([(-0.25, -0.25), (12.25, -0.25), (12.25, 8.25), (-0.25, 8.25)],
                       close=True, dxfattribs={"layer": "WALLS"})
    # Inner walls, with a door opening of 0.9 and a small gap of 0.02 left by sloppy drafting.
    msp.add_line((5, 0), (5, 3.2), dxfattribs={"layer": "WALLS"})
    msp.add_line((5, 4.1), (5, 7.98), dxfattribs={"layer": "WALLS"})
    msp.add_line((5, 4.5), (12, 4.5), dxfattribs={"layer": "WALLS"})
    msp.add_line((8.5, 4.5), (8.5, 7.2), dxfattribs={"layer": "WALLS"})
    # Doors: leaf and swing arc.
    msp.add_line((5, 3.2), (5.9, 3.2), dxfattribs={"layer": "DOORS"})
    msp.add_arc((5, 3.2), 0.9, 0, 90, dxfattribs={"layer": "DOORS"})
    msp.add_line((8.5, 7.2), (9.3, 7.2), dxfattribs={"layer": "DOORS"})
    msp.add_arc((8.5, 7.2), 0.8, 0, 90, dxfattribs={"layer": "DOORS", "color": 5})
    # A bathroom of separate lines with gaps at two corners.
    wall_rect(msp, 9.0, 0.5, 11.5, 3.5, gaps=[(0, 1.0, 0.8)])
    msp.add_line((9.0, 3.5), (9.0, 0.53), dxfattribs={"layer": "WALLS"})
    # Room labels and a table.
    for (x, y), name in [((2, 4), "LIVING"), ((7, 2), "KITCHEN"), ((6.2, 6), "BED 1"),
                         ((10, 6), "BED 2"), ((9.6, 2), "BATH")]:
        msp.add_text(name, dxfattribs={"layer": "TEXT", "height": 0.3, "insert": (x, y)})
    msp.add_mtext("Ground floor\\Pscale 1:100", dxfattribs={"layer": "TEXT", "insert": (0, -1),
                                                             "char_height": 0.35})
    msp.add_circle((2.5, 2.0), 0.6, dxfattribs={"layer": "FURNITURE"})
    return doc


# --- mechanical plate -------------------------------------------------------------
def plate():
    doc = ezdxf.new("R2018", setup=True)
    layers(doc, [("OUTLINE", 7), ("HOLES", 4), ("CENTER", 1)])
    doc.layers.get("CENTER").lock()
    msp = doc.modelspace()
    w, h, r = 120.0, 80.0, 10.0
    # Outline: lines and fillet arcs meeting end to end.
    msp.add_line((r, 0), (w - r, 0), dxfattribs={"layer": "OUTLINE"})
    msp.add_arc((w - r, r), r, 270, 360, dxfattribs={"layer": "OUTLINE"})
    msp.add_line((w, r), (w, h - r), dxfattribs={"layer": "OUTLINE"})
    msp.add_arc((w - r, h - r), r, 0, 90, dxfattribs={"layer": "OUTLINE"})
    msp.add_line((w - r, h), (r, h), dxfattribs={"layer": "OUTLINE"})
    msp.add_arc((r, h - r), r, 90, 180, dxfattribs={"layer": "OUTLINE"})
    msp.add_line((0, h - r), (0, r), dxfattribs={"layer": "OUTLINE"})
    msp.add_arc((r, r), r, 180, 270, dxfattribs={"layer": "OUTLINE"})
    # Bolt holes.
    for x, y in [(12, 12), (w - 12, 12), (w - 12, h - 12), (12, h - 12)]:
        msp.add_circle((x, y), 4, dxfattribs={"layer": "HOLES"})
    msp.add_circle((60, 40), 15, dxfattribs={"layer": "HOLES"})
    # Slots: a polyline with bulges, and one built of lines and arcs.
    msp.add_lwpolyline([(30, 15, 0, 0, 0), (50, 15, 0, 0, 1), (50, 23, 0, 0, 0), (30, 23, 0, 0, 1)],
                       format="xyseb", close=True, dxfattribs={"layer": "HOLES"})
    msp.add_line((70, 15), (90, 15), dxfattribs={"layer": "HOLES"})
    msp.add_arc((90, 19), 4, 270, 90, dxfattribs={"layer": "HOLES"})
    msp.add_line((90, 23), (70, 23), dxfattribs={"layer": "HOLES"})
    msp.add_arc((70, 19), 4, 90, 270, dxfattribs={"layer": "HOLES"})
    # Ellipses: a full one and an elliptical arc closed by a line.
    msp.add_ellipse((30, 60), major_axis=(10, 0), ratio=0.5, dxfattribs={"layer": "HOLES"})
    ea = msp.add_ellipse((92, 58), major_axis=(0, 10), ratio=0.6, start_param=0,
                         end_param=math.pi, dxfattribs={"layer": "HOLES"})
    s, e = ea.start_point, ea.end_point
    msp.add_line(s, e, dxfattribs={"layer": "HOLES"})
    # A closed spline through fit points and an open control-point spline closed by a line.
    fit = [(45, 55), (55, 65), (65, 62), (70, 52), (58, 48), (45, 55)]
    msp.add_spline(fit, dxfattribs={"layer": "HOLES", "color": 6})
    ctrl = [(100, 30), (108, 38), (112, 30), (108, 22), (100, 30)]
    msp.add_open_spline(ctrl, degree=3, dxfattribs={"layer": "HOLES", "color": 2})
    # Centre marks.
    msp.add_line((50, 40), (70, 40), dxfattribs={"layer": "CENTER"})
    msp.add_line((60, 30), (60, 50), dxfattribs={"layer": "CENTER"})
    msp.add_point((60, 40), dxfattribs={"layer": "CENTER"})
    return doc


# --- site with blocks and an external reference ------------------------------------
def site_xref():
    doc = ezdxf.new("R2018", setup=True)
    layers(doc, [("PARKING", 5)])
    msp = doc.modelspace()
    msp.add_lwpolyline([(0, 0), (30, 0), (30, 12), (0, 12)], close=True,
                       dxfattribs={"layer": "PARKING"})
    for i in range(1, 10):
        msp.add_line((i * 3, 0), (i * 3, 5), dxfattribs={"layer": "PARKING"})
    return doc


def site():
    doc = ezdxf.new("R2018", setup=True)
    layers(doc, [("BUILDINGS", 1), ("TREES", 3), ("PLOT", 7), ("HIDDEN", 2)])
    msp = doc.modelspace()
    window = doc.blocks.new("WINDOW")
    window.add_lwpolyline([(0, 0), (1, 0), (1, 0.2), (0, 0.2)], close=True)
    house = doc.blocks.new("HOUSE", base_point=(0, 0))
    house.add_lwpolyline([(0, 0), (10, 0), (10, 8), (0, 8)], close=True,
                         dxfattribs={"layer": "BUILDINGS"})
    house.add_line((0, 8), (5, 11), dxfattribs={"layer": "BUILDINGS"})
    house.add_line((5, 11), (10, 8), dxfattribs={"layer": "BUILDINGS"})
    house.add_blockref("WINDOW", (2, 0))
    house.add_blockref("WINDOW", (7, 0))
    tree = doc.blocks.new("TREE")
    tree.add_circle((0, 0), 1.5, dxfattribs={"layer": "TREES"})
    tree.add_circle((0, 0), 0.3, dxfattribs={"layer": "TREES"})
    msp.add_lwpolyline([(-5, -5), (90, -5), (90, 60), (-5, 60)], close=True,
                       dxfattribs={"layer": "PLOT"})
    msp.add_blockref("HOUSE", (0, 0))
    msp.add_blockref("HOUSE", (20, 0), dxfattribs={"rotation": 30, "xscale": 1.5, "yscale": 1.5})
    msp.add_blockref("HOUSE", (60, 0), dxfattribs={"xscale": -1})  # mirrored
    # A row of trees as one array insert.
    msp.add_blockref("TREE", (5, 30), dxfattribs={"column_count": 6, "row_count": 2,
                                                  "column_spacing": 8, "row_spacing": 6})
    invisible(doc, msp.add_circle((80, 50), 2, dxfattribs={"layer": "HIDDEN"}))
    doc.add_xref_def("site_parking.dxf", "PARKING")
    msp.add_blockref("PARKING", (50, 35))
    return doc


# --- curves on a tilted plane --------------------------------------------------------
def tilted():
    doc = ezdxf.new("R2018", setup=True)
    layers(doc, [("TILTED", 4)])
    msp = doc.modelspace()
    n = Vec3(0, -1, 1).normalize()  # plane through the x axis, tilted by 45 degrees
    ucs = ezdxf.math.OCS(n)
    att = {"layer": "TILTED", "extrusion": n}

    def ocs(p):
        return ucs.from_wcs(Vec3(p))

    # The plane's own axes in world coordinates.
    ux = Vec3(1, 0, 0)
    uy = n.cross(ux).normalize()

    def w(x, y):
        return ux * x + uy * y

    # A rectangle of world lines on the plane with a round corner made of an OCS arc.
    msp.add_line(w(0, 0), w(20, 0), dxfattribs={"layer": "TILTED"})
    msp.add_line(w(20, 0), w(20, 10), dxfattribs={"layer": "TILTED"})
    msp.add_line(w(20, 10), w(5, 10), dxfattribs={"layer": "TILTED"})
    msp.add_line(w(0, 5), w(0, 0), dxfattribs={"layer": "TILTED"})
    centre = ocs(w(5, 5))
    # Angles in the OCS of the arc: find those of the two end points.
    a1 = ocs(w(5, 10)) - centre
    a0 = ocs(w(0, 5)) - centre
    msp.add_arc(centre, 5, math.degrees(math.atan2(a1.y, a1.x)),
                math.degrees(math.atan2(a0.y, a0.x)), dxfattribs=att)
    msp.add_circle(ocs(w(14, 5)), 2.5, dxfattribs=att)
    pts = [ocs(w(x, y)) for x, y in [(3, 2), (8, 2), (8, 4), (3, 4)]]
    pl = msp.add_lwpolyline([(p.x, p.y) for p in pts], close=True, dxfattribs=att)
    pl.dxf.elevation = pts[0].z
    msp.add_polyline3d([w(22, 0), w(30, 0), w(30, 8), w(22, 8)], close=True,
                       dxfattribs={"layer": "TILTED"})
    return doc


# --- small test drawings: every entity kind the host reads --------------------------
def kinds_2018():
    doc = ezdxf.new("R2018", setup=True)
    doc.layers.add("RED", color=1)
    doc.layers.add("OFF", color=3).off()
    doc.layers.add("FROZEN", color=4).freeze()
    doc.layers.add("LOCKED", color=5).lock()
    msp = doc.modelspace()
    msp.add_line((0, 0), (10, 0), dxfattribs={"layer": "RED"})
    invisible(doc, msp.add_line((0, 1), (10, 1), dxfattribs={"color": 2}))
    msp.add_arc((5, 5), 2, 30, 120)
    msp.add_arc((5, 5), 2, 30, 120, dxfattribs={"extrusion": (0, 0, -1)})
    msp.add_circle((20, 0), 3, dxfattribs={"layer": "OFF"})
    msp.add_ellipse((30, 0), major_axis=(4, 2), ratio=0.5, start_param=0.5, end_param=4.0)
    msp.add_spline([(0, 20), (5, 25), (10, 20), (15, 25)])  # fit points
    msp.add_open_spline([(0, 30), (5, 35), (10, 30), (15, 35)], degree=3)
    msp.add_rational_spline([(0, 40), (5, 45), (10, 40)], weights=[1, 2, 1], degree=2)
    msp.add_lwpolyline([(0, 50, 0.5, 0.5, 1), (10, 50, 0.5, 0.5, 0), (10, 55, 0.5, 0.5, 0)],
                       format="xyseb", close=True, dxfattribs={"layer": "FROZEN"})
    p2 = msp.add_polyline2d([(20, 50), (30, 50), (30, 55)], close=True)
    p2.vertices[0].dxf.bulge = -0.5
    msp.add_polyline3d([(40, 50, 0), (50, 50, 5), (50, 55, 10)])
    msp.add_point((60, 60, 1), dxfattribs={"layer": "LOCKED"})
    blk = doc.blocks.new("SQ", base_point=(1, 1))
    blk.add_lwpolyline([(0, 0), (2, 0), (2, 2), (0, 2)], close=True)
    inner = doc.blocks.new("NEST")
    inner.add_blockref("SQ", (10, 0), dxfattribs={"rotation": 90})
    inner.add_line((0, 0), (1, 1))
    msp.add_blockref("SQ", (100, 0), dxfattribs={"xscale": 2, "yscale": -1, "rotation": 45})
    msp.add_blockref("SQ", (100, 20), dxfattribs={"column_count": 3, "row_count": 2,
                                                  "column_spacing": 5, "row_spacing": 4})
    msp.add_blockref("NEST", (200, 0))
    msp.add_mline([(0, 70), (10, 70), (10, 80)])
    hatch = msp.add_hatch(color=3)
    hatch.paths.add_polyline_path([(0, 90), (20, 90), (20, 100), (0, 100)], is_closed=True,
                                  flags=ezdxf.const.BOUNDARY_PATH_EXTERNAL)
    edge = hatch.paths.add_edge_path()
    edge.add_line((5, 93), (8, 93))
    edge.add_arc((8, 95), 2, -90, 90)
    edge.add_line((8, 97), (5, 97))
    edge.add_line((5, 97), (5, 93))
    mp = msp.add_mpolygon(color=4)
    mp.paths.add_polyline_path([(30, 90), (40, 90), (40, 100), (30, 100)], is_closed=True)
    mp.paths.add_polyline_path([(33, 93), (37, 93), (37, 97)], is_closed=True)
    msp.add_text("hello", dxfattribs={"insert": (0, 110), "height": 2})
    msp.add_mtext("multi\\Pline", dxfattribs={"insert": (0, 115), "char_height": 1})
    psp = doc.layout("Layout1")
    psp.add_line((0, 0), (5, 5))
    # An unnamed group ("*A1") of the two lines.
    group = doc.groups.new()
    group.extend(msp.query("LINE"))
    return doc


def kinds_r12():
    doc = ezdxf.new("R12")
    doc.layers.add("RED", color=1)
    doc.layers.add("OFF", color=3).off()
    doc.layers.add("FROZEN", color=4).freeze()
    msp = doc.modelspace()
    msp.add_line((0, 0), (10, 0), dxfattribs={"layer": "RED"})
    msp.add_arc((5, 5), 2, 30, 120)
    msp.add_circle((20, 0), 3, dxfattribs={"layer": "OFF"})
    p2 = msp.add_polyline2d([(20, 50), (30, 50), (30, 55)], close=True)
    p2.vertices[0].dxf.bulge = -0.5
    msp.add_polyline3d([(40, 50, 0), (50, 50, 5), (50, 55, 10)])
    msp.add_point((60, 60, 1))
    blk = doc.blocks.new("SQ", base_point=(1, 1))
    blk.add_polyline2d([(0, 0), (2, 0), (2, 2), (0, 2)], close=True)
    msp.add_blockref("SQ", (100, 0), dxfattribs={"xscale": 2, "yscale": -1, "rotation": 45})
    msp.add_text("hello", dxfattribs={"insert": (0, 110), "height": 2, "layer": "FROZEN"})
    return doc


def write_template(path):
    """The drawing the host starts from when no file is opened, as C++ source:
    a new drawing is read from it and saved through the same splicing writer as
    any other, so it is a valid DXF 2018 with every table and object in place."""
    doc = ezdxf.new("R2018")
    stream = io.StringIO()
    doc.write(stream)
    text = stream.getvalue()
    assert ")DXF\"" not in text
    with open(path, "w", newline="\n") as f:
        f.write("// Generated by samples/make_samples.py: the empty drawing a new document starts from.\n")
        f.write("static const char kDxfTemplate[] = R\"DXF(")
        f.write(text)
        f.write(")DXF\";\n")
    print("wrote", os.path.relpath(path, ROOT))


# ezdxf (0.18) does not write the invisible flag (group 60); entities meant to
# be invisible are listed here by handle and get the group after saving.
INVISIBLE = {}


def invisible(doc, entity):
    INVISIBLE.setdefault(id(doc), set()).add(entity.dxf.handle)
    return entity


def save(doc, path):
    doc.saveas(path)
    handles = INVISIBLE.get(id(doc))
    if handles:
        with open(path, newline="") as f:
            lines = f.read().split("\n")
        out = []
        pending = False
        i = 0
        while i + 1 < len(lines):
            code, value = lines[i], lines[i + 1]
            out += [code, value]
            if code.strip() == "5" and value.strip() in handles:
                pending = True
            elif pending and code.strip() == "8":
                out += [" 60", "1"]
                pending = False
            i += 2
        out += lines[i:]
        with open(path, "w", newline="") as f:
            f.write("\n".join(out))
    print("wrote", os.path.relpath(path, ROOT))


def main():
    os.makedirs(TEST_DATA, exist_ok=True)
    save(floor_plan(), os.path.join(HERE, "floor_plan.dxf"))
    save(plate(), os.path.join(HERE, "plate.dxf"))
    save(site_xref(), os.path.join(HERE, "site_parking.dxf"))
    save(site(), os.path.join(HERE, "site.dxf"))
    save(tilted(), os.path.join(HERE, "tilted.dxf"))
    save(kinds_2018(), os.path.join(TEST_DATA, "kinds_2018.dxf"))
    save(kinds_r12(), os.path.join(TEST_DATA, "kinds_r12.dxf"))
    write_template(os.path.join(ROOT, "host", "dxf", "dxf_template.inc"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
