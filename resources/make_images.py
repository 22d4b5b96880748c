#!/usr/bin/env python3
"""Draws the plug-in's artwork and writes it as PNG files.

    make_images.py OUTDIR

    png_130.png .. png_139.png  logo animation frames (the highlight sweeps across)
    png_140.png                 grey button skin strip
    png_141.png                 orange button skin strip
    png_142.png                 about picture
    icon_1.png, icon_2.png      the icon's 32 x 32 and 16 x 16 images
    icon_group.bin              the icon's group directory (RT_GROUP_ICON 128)

Pure Python (zlib and struct); the output is the same bytes on every run.
"""
import math
import os
import struct
import sys
import zlib

# ---- Parameters ------------------------------------------------------------

# Skin strips: five cells side by side: normal, hot, not drawn, disabled, pressed.
SKIN_CELL = (170, 54)
SKIN_CELLS = 5
SKIN_RING = 2  # border ring width in pixels: corners and edges differ from the centre
SKIN_NORMAL = {140: (96, 112, 134), 141: (226, 84, 36)}  # blue-grey, orange-red
SKIN_HOT = {140: (168, 184, 206), 141: (250, 156, 110)}  # light versions of the normal
SKIN_NOT_DRAWN = (128, 128, 128)
SKIN_DISABLED = (172, 38, 38)  # red
SKIN_PRESSED = (214, 168, 40)  # gold
SKIN_EDGE_SHADE = 0.55  # edge colour = cell colour x this
SKIN_CORNER_SHADE = 0.35  # corner colour = cell colour x this
SKIN_CORNER_ALPHA = 160  # corners are half see-through: the button looks rounded
SKIN_SHADE_TOP, SKIN_SHADE_BOTTOM = 1.18, 0.84  # soft vertical shade of the centre

# Logo: a badge with a closed boundary around an island and three text bars.
LOGO_SIZE = (103, 56)
LOGO_FRAMES = 10
LOGO_FIRST_ID = 130
LOGO_TOP, LOGO_BOTTOM = (52, 110, 196), (22, 56, 118)
LOGO_ISLAND = (255, 150, 40)
LOGO_HIGHLIGHT = 0.55  # strength of the sweeping highlight
LOGO_HIGHLIGHT_WIDTH = 14.0

# About picture: a round badge with nested boundaries and a hatched ring.
ABOUT_SIZE = 280
ABOUT_ID = 142

# Icon: the logo's mark on a rounded square.
ICON_SIZES = (32, 16)

# ---- PNG writing -----------------------------------------------------------


def png(width, height, rows):
    """RGBA rows (lists of (r, g, b, a)) as PNG bytes, 8 bits per channel."""
    raw = bytearray()
    for row in rows:
        raw.append(0)  # filter: none
        for r, g, b, a in row:
            raw += bytes((r, g, b, a))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


# ---- Drawing helpers -------------------------------------------------------


def clamp8(v):
    return max(0, min(255, int(round(v))))


def scale(colour, f):
    return tuple(clamp8(c * f) for c in colour)


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def coverage(distance):
    """Anti-aliased coverage of a shape from the signed distance (pixels) of a pixel centre."""
    return max(0.0, min(1.0, 0.5 - distance))


def rounded_rect(px, py, x0, y0, x1, y1, radius):
    """Signed distance from a rounded rectangle (negative inside)."""
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - radius, (y1 - y0) / 2 - radius
    dx, dy = abs(px - cx) - hx, abs(py - cy) - hy
    outside = math.hypot(max(dx, 0.0), max(dy, 0.0))
    return outside + min(max(dx, dy), 0.0) - radius


def polygon_distance(px, py, points):
    """Signed distance from a convex polygon given counter-clockwise (negative inside)."""
    inside = True
    best = float("inf")
    n = len(points)
    for i in range(n):
        ax, ay = points[i]
        bx, by = points[(i + 1) % n]
        ex, ey = bx - ax, by - ay
        t = max(0.0, min(1.0, ((px - ax) * ex + (py - ay) * ey) / (ex * ex + ey * ey)))
        best = min(best, math.hypot(px - ax - t * ex, py - ay - t * ey))
        if ex * (py - ay) - ey * (px - ax) < 0:
            inside = False
    return -best if inside else best


def hexagon(cx, cy, radius):
    return [(cx + radius * math.cos(math.radians(a)), cy + radius * math.sin(math.radians(a)))
            for a in range(-90, 270, 60)][::-1]


def over(dst, colour, alpha):
    """Source-over of a straight-alpha colour onto a straight-alpha pixel (floats)."""
    r, g, b, a = dst
    out_a = alpha + a * (1 - alpha)
    if out_a <= 0:
        return (0.0, 0.0, 0.0, 0.0)
    mixed = [(c * alpha + d * a * (1 - alpha)) / out_a for c, d in zip(colour, (r, g, b))]
    return (mixed[0], mixed[1], mixed[2], out_a)


def finish(pixel):
    r, g, b, a = pixel
    return (clamp8(r), clamp8(g), clamp8(b), clamp8(a * 255))


# ---- Skin strips -----------------------------------------------------------


def skin_strip(strip_id):
    w, h = SKIN_CELL
    cells = [SKIN_NORMAL[strip_id], SKIN_HOT[strip_id], SKIN_NOT_DRAWN, SKIN_DISABLED, SKIN_PRESSED]
    rows = []
    for y in range(h):
        row = []
        for cell in cells:
            shade = SKIN_SHADE_TOP + (SKIN_SHADE_BOTTOM - SKIN_SHADE_TOP) * (y / (h - 1))
            for x in range(w):
                in_x = x < SKIN_RING or x >= w - SKIN_RING
                in_y = y < SKIN_RING or y >= h - SKIN_RING
                if in_x and in_y:
                    row.append(scale(cell, SKIN_CORNER_SHADE) + (SKIN_CORNER_ALPHA,))
                elif in_x or in_y:
                    row.append(scale(cell, SKIN_EDGE_SHADE) + (255,))
                else:
                    row.append(scale(cell, shade) + (255,))
        rows.append(row)
    return png(w * SKIN_CELLS, h, rows)


# ---- Logo frames -----------------------------------------------------------


def logo_mark(px, py, w, h, unit):
    """The product mark in a box of w x h: colour and coverage layers, bottom first."""
    layers = []
    badge = rounded_rect(px, py, 0.5, 0.5, w - 0.5, h - 0.5, 9 * unit)
    t = py / h
    layers.append((mix(LOGO_TOP, LOGO_BOTTOM, t), coverage(badge)))
    # A closed boundary (hexagon ring) around an island.
    cx, cy, r = h * 0.5, h * 0.5, h * 0.34
    ring = abs(polygon_distance(px, py, hexagon(cx, cy, r))) - 2.2 * unit
    layers.append(((255, 255, 255), coverage(ring) * coverage(badge)))
    island = math.hypot(px - cx, py - cy) - r * 0.36
    layers.append((LOGO_ISLAND, coverage(island)))
    return layers, badge


def logo_frame(index):
    w, h = LOGO_SIZE
    # The highlight's centre runs from before the left edge to past the right one.
    sweep = -LOGO_HIGHLIGHT_WIDTH + (w + 2 * LOGO_HIGHLIGHT_WIDTH) * index / (LOGO_FRAMES - 1)
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            px, py = x + 0.5, y + 0.5
            layers, badge = logo_mark(px, py, w, h, 1.0)
            for i, (y0, length) in enumerate(((17, 40), (27, 30), (37, 36))):
                bar = rounded_rect(px, py, 56, y0, 56 + length, y0 + 4, 2)
                layers.append(((235, 242, 255), coverage(bar)))
            pixel = (0.0, 0.0, 0.0, 0.0)
            for colour, alpha in layers:
                if alpha > 0:
                    pixel = over(pixel, colour, alpha)
            # Diagonal highlight band, inside the badge only.
            d = (px + 0.45 * py - 0.45 * h / 2) - sweep
            glow = math.exp(-(d / (LOGO_HIGHLIGHT_WIDTH / 2)) ** 2) * LOGO_HIGHLIGHT * coverage(badge)
            if glow > 0.002 and pixel[3] > 0:
                lit = mix(pixel[:3], (255, 255, 255), glow)
                pixel = (lit[0], lit[1], lit[2], pixel[3])
            row.append(finish(pixel))
        rows.append(row)
    return png(w, h, rows)


# ---- About picture ---------------------------------------------------------


def about_picture():
    n = ABOUT_SIZE
    c = n / 2
    rows = []
    for y in range(n):
        row = []
        for x in range(n):
            px, py = x + 0.5, y + 0.5
            r = math.hypot(px - c, py - c)
            disc = r - (c - 4)
            pixel = (0.0, 0.0, 0.0, 0.0)
            t = py / n
            pixel = over(pixel, mix((70, 130, 215), (20, 48, 110), t), coverage(disc))
            # Hatched ring between two closed boundaries.
            outer = polygon_distance(px, py, hexagon(c, c, 104))
            inner = polygon_distance(px, py, hexagon(c, c, 62))
            band = max(outer, -inner)
            hatch = abs(((px - py) % 14) - 7) - 1.6
            pixel = over(pixel, (150, 190, 240), coverage(max(band, hatch)) * 0.9)
            for boundary in (outer, inner):
                pixel = over(pixel, (255, 255, 255), coverage(abs(boundary) - 3.0))
            island = r - 26
            pixel = over(pixel, LOGO_ISLAND, coverage(island))
            # A soft light from the upper left.
            light = math.exp(-((px - c * 0.6) ** 2 + (py - c * 0.5) ** 2) / (2 * (n * 0.3) ** 2))
            if pixel[3] > 0:
                lit = mix(pixel[:3], (255, 255, 255), 0.25 * light * coverage(disc))
                pixel = (lit[0], lit[1], lit[2], pixel[3])
            row.append(finish(pixel))
        rows.append(row)
    return png(n, n, rows)


# ---- Icon ------------------------------------------------------------------


def icon_image(size):
    unit = size / 32
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            px, py = x + 0.5, y + 0.5
            layers, _ = logo_mark(px, py, size, size, unit)
            pixel = (0.0, 0.0, 0.0, 0.0)
            for colour, alpha in layers:
                if alpha > 0:
                    pixel = over(pixel, colour, alpha)
            row.append(finish(pixel))
        rows.append(row)
    return png(size, size, rows)


def icon_group(entries):
    """The group directory: header, then one 14-byte entry per image (id of its RT_ICON)."""
    out = struct.pack("<HHH", 0, 1, len(entries))
    for icon_id, size, data in entries:
        out += struct.pack("<BBBBHHIH", size % 256, size % 256, 0, 0, 1, 32, len(data), icon_id)
    return out


# ---- Output ----------------------------------------------------------------


def write(outdir, name, data):
    path = os.path.join(outdir, name)
    # Rewrite only on change, so that unchanged artwork rebuilds nothing.
    if os.path.exists(path):
        with open(path, "rb") as f:
            if f.read() == data:
                return
    with open(path, "wb") as f:
        f.write(data)


def main(argv):
    if len(argv) != 2:
        print("usage: make_images.py OUTDIR", file=sys.stderr)
        return 2
    outdir = argv[1]
    os.makedirs(outdir, exist_ok=True)
    for i in range(LOGO_FRAMES):
        write(outdir, f"png_{LOGO_FIRST_ID + i}.png", logo_frame(i))
    for strip_id in (140, 141):
        write(outdir, f"png_{strip_id}.png", skin_strip(strip_id))
    write(outdir, f"png_{ABOUT_ID}.png", about_picture())
    entries = []
    for icon_id, size in enumerate(ICON_SIZES, 1):
        data = icon_image(size)
        write(outdir, f"icon_{icon_id}.png", data)
        entries.append((icon_id, size, data))
    write(outdir, "icon_group.bin", icon_group(entries))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
