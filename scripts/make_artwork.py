#!/usr/bin/env python3
"""Draws Glyphmint's artwork and writes it as Windows resource files.

    python3 scripts/make_artwork.py                      # writes src/res/art/
    python3 scripts/make_artwork.py --preview sheet.png  # also a PNG contact sheet
    python3 scripts/make_artwork.py --app-icons DIR      # only the program's icon as PNGs, DIR/NxN/apps/

Every icon is described once, as shapes on a 16 x 16 grid, and rendered at
16 and 32 pixels and at the sizes display scales ask for (below). Shapes are
signed distance functions (negative inside), so fills, 1-pixel outlines and
insets come from one description; pixels near an edge are supersampled for
smooth curves, while straight edges placed on whole grid units stay crisp at
both sizes.

Only the standard library is used (zlib for the preview PNG). The files are
read back from disk to draw the preview, so the sheet shows what the resource
compiler gets.
"""

import argparse
import colorsys
import math
import os
import struct
import sys
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ART_DIR = os.path.join(ROOT, "src", "res", "art")

# A 24-bit image has a 1-bit mask only: partly covered edge pixels are blended
# onto the usual dialog face colour, and pixels less than half covered drop out.
FACE = (240, 240, 240)
MASK_THRESHOLD = 128


# ---------------------------------------------------------------- shapes ----
# A shape is a function (x, y) -> signed distance in grid units.

def box(x0, y0, x1, y1, r=0.0):
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r

    def f(x, y):
        qx, qy = abs(x - cx) - hx, abs(y - cy) - hy
        out = math.hypot(max(qx, 0.0), max(qy, 0.0))
        return out + min(max(qx, qy), 0.0) - r
    return f


def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ellipse(cx, cy, rx, ry):
    def f(x, y):
        px, py = (x - cx) / rx, (y - cy) / ry
        k0 = math.hypot(px, py)
        if k0 == 0:
            return -min(rx, ry)
        k1 = math.hypot(px / rx, py / ry)
        return k0 * (k0 - 1.0) / k1
    return f


def polygon(*pts):
    n = len(pts)

    def f(x, y):
        d = (x - pts[0][0]) ** 2 + (y - pts[0][1]) ** 2
        s = 1.0
        j = n - 1
        for i in range(n):
            xi, yi = pts[i]
            ex, ey = pts[j][0] - xi, pts[j][1] - yi
            wx, wy = x - xi, y - yi
            t = max(0.0, min(1.0, (wx * ex + wy * ey) / (ex * ex + ey * ey)))
            bx, by = wx - ex * t, wy - ey * t
            d = min(d, bx * bx + by * by)
            c1, c2, c3 = y >= yi, y < pts[j][1], ex * wy > ey * wx
            if (c1 and c2 and c3) or (not c1 and not c2 and not c3):
                s = -s
            j = i
        return s * math.sqrt(d)
    return f


def segment(ax, ay, bx, by, width):
    """A stroke with round ends."""
    ex, ey = bx - ax, by - ay
    ll = ex * ex + ey * ey

    def f(x, y):
        wx, wy = x - ax, y - ay
        t = max(0.0, min(1.0, (wx * ex + wy * ey) / ll))
        return math.hypot(wx - ex * t, wy - ey * t) - width / 2
    return f


def union(*shapes):
    return lambda x, y: min(s(x, y) for s in shapes)


def intersect(*shapes):
    return lambda x, y: max(s(x, y) for s in shapes)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def inset(shape, d):
    return lambda x, y: shape(x, y) + d


def ring(cx, cy, r_out, r_in):
    return subtract(circle(cx, cy, r_out), circle(cx, cy, r_in))


def pixels(art, x0, y0, ink="#"):
    """A shape from pixel art, one cell per grid unit: cells holding ink are inside."""
    cells = {(x0 + x, y0 + y) for y, line in enumerate(art) for x, ch in enumerate(line) if ch == ink}
    return lambda x, y: -1.0 if (math.floor(x), math.floor(y)) in cells else 1.0


def rotated(points, angle_deg, cx, cy):
    a = math.radians(angle_deg)
    ca, sa = math.cos(a), math.sin(a)
    return [(cx + x * ca - y * sa, cy + x * sa + y * ca) for x, y in points]


# ---------------------------------------------------------------- colours ---

def rgb(hex_text):
    v = int(hex_text.lstrip("#"), 16)
    return (v >> 16 & 255, v >> 8 & 255, v & 255)


def lerp(c0, c1, t):
    t = max(0.0, min(1.0, t))
    return tuple(a + (b - a) * t for a, b in zip(c0, c1))


def linear(c0, c1, x0, y0, x1, y1):
    """Gradient from c0 at (x0, y0) to c1 at (x1, y1), in grid units."""
    c0, c1 = rgb(c0), rgb(c1)
    dx, dy = x1 - x0, y1 - y0
    ll = dx * dx + dy * dy
    return lambda x, y: lerp(c0, c1, ((x - x0) * dx + (y - y0) * dy) / ll)


def radial(c0, c1, cx, cy, r):
    c0, c1 = rgb(c0), rgb(c1)
    return lambda x, y: lerp(c0, c1, math.hypot(x - cx, y - cy) / r)


# ---------------------------------------------------------------- painter ---

class Painter:
    """An RGBA canvas of size x size pixels over a grid x grid design space."""

    SUB = 6  # samples per axis for pixels near an edge

    def __init__(self, size, grid=16):
        self.size = size
        self.k = size / grid
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(size * size)]  # premultiplied

    def coverage(self, shape, x, y):
        k = self.k
        d = shape((x + 0.5) / k, (y + 0.5) / k) * k
        if d <= -1.0:
            return 1.0
        if d >= 1.0:
            return 0.0
        n = self.SUB
        hits = 0
        for j in range(n):
            sy = (y + (j + 0.5) / n) / k
            for i in range(n):
                if shape((x + (i + 0.5) / n) / k, sy) < 0:
                    hits += 1
        return hits / (n * n)

    def fill(self, shape, colour, alpha=1.0):
        k = self.k
        for y in range(self.size):
            for x in range(self.size):
                cov = self.coverage(shape, x, y)
                if cov <= 0.0:
                    continue
                c = colour((x + 0.5) / k, (y + 0.5) / k) if callable(colour) else colour
                if isinstance(c, str):
                    c = rgb(c)
                a = cov * alpha
                p = self.px[y * self.size + x]
                p[0] = p[0] * (1 - a) + c[0] * a
                p[1] = p[1] * (1 - a) + c[1] * a
                p[2] = p[2] * (1 - a) + c[2] * a
                p[3] = p[3] * (1 - a) + a

    def band(self, shape, width_px=1.0):
        """The inner edge of a shape, width_px pixels wide at any size."""
        w = width_px / self.k
        return lambda x, y: max(shape(x, y), -(shape(x, y) + w))

    def outline(self, shape, colour, width_px=1.0):
        self.fill(self.band(shape, width_px), colour)

    def shape(self, shape, fill, edge, width_px=1.0):
        self.fill(shape, fill)
        self.outline(shape, edge, width_px)

    def interior(self, shape, width_px=1.0):
        """The shape less its outline: where details may go."""
        return inset(shape, width_px / self.k)

    def rgba(self):
        """Straight (not premultiplied) 8-bit RGBA rows, top row first."""
        rows = []
        for y in range(self.size):
            row = []
            for x in range(self.size):
                r, g, b, a = self.px[y * self.size + x]
                if a <= 0.0:
                    row.append((0, 0, 0, 0))
                    continue
                row.append(tuple(max(0, min(255, int(round(v)))) for v in (r / a, g / a, b / a))
                           + (max(0, min(255, int(round(a * 255)))),))
            rows.append(row)
        return rows


# ---------------------------------------------------------------- icons -----
# Each function draws one icon on a Painter; coordinates are 16-grid units.

def draw_app(p):
    """128: a mint tile carrying a white G: Glyphmint's own mark."""
    tile = box(1, 1, 15, 15, 3)
    p.shape(tile, linear("#4FE0A8", "#158C63", 0, 1, 0, 15), "#0B5139")
    if p.size >= 32:
        p.outline(p.interior(tile), "#8FF0C8")  # a soft inner rim catches the light
    g_ring = ring(8, 8, 5, 3)
    opening = polygon((8, 8), (16, 2.4), (16, 7.9))
    glyph = union(subtract(g_ring, opening), box(8, 8, 13, 10))
    shadow = lambda x, y: glyph(x - 1 / p.k, y - 1 / p.k)
    p.fill(intersect(shadow, p.interior(tile)), "#0B5139", 0.55)
    p.fill(glyph, "#FFFFFF")


def draw_screen(p):
    """134: a monitor on a stand."""
    body = box(1, 2, 15, 12, 1)
    p.shape(body, linear("#6B7280", "#3B4048", 0, 2, 0, 12), "#1E2228")
    glass = box(2, 3, 14, 11)
    p.fill(glass, linear("#9ED8FF", "#2A6FCC", 2, 3, 10, 12))
    p.outline(glass, "#1E3A66")
    p.fill(polygon((3, 4), (9, 4), (3, 8)), "#FFFFFF", 0.35)  # glare
    p.shape(box(7, 12, 9, 14), "#8A919B", "#1E2228")
    p.shape(box(4, 13, 12, 15, 0.5), linear("#9AA1AB", "#5E656E", 0, 13, 0, 15), "#1E2228")


def draw_picture_file(p):
    """136: a sheet with a folded corner holding a landscape picture."""
    sheet = polygon((3, 1), (10, 1), (13, 4), (13, 15), (3, 15))
    p.shape(sheet, linear("#FFFFFF", "#E4EAF2", 3, 1, 13, 15), "#4E5866")
    fold = polygon((10, 1), (13, 4), (10, 4))
    p.shape(fold, "#C9D2DE", "#4E5866")
    pic = box(5, 6, 12, 13)
    p.fill(pic, linear("#8FD3FF", "#4A9BE8", 0, 6, 0, 13))
    p.fill(circle(9.9, 8.1, 1.15), "#FFD23A")
    p.fill(polygon((5, 13), (5, 10.6), (7.2, 8.8), (9.6, 11), (10.6, 10.2), (12, 11.4), (12, 13)),
           linear("#6CCB4A", "#2E8A2A", 0, 9, 0, 13))
    p.outline(pic, "#2F5F8F")


def draw_web(p):
    """137: a globe with meridians and parallels."""
    globe = circle(8, 8, 7)
    p.fill(globe, radial("#A6E1FF", "#1F62B8", 5.5, 5, 10))
    inner = p.interior(globe)
    line = "#E8F6FF"
    grid = union(
        p.band(ellipse(8, 8, 3.2, 7)),
        p.band(ellipse(8, 8, 7, 3.1)),
        box(7.5, 1, 8.5, 15) if p.size < 32 else box(7.75, 1, 8.25, 15),
        box(1, 7.5, 15, 8.5) if p.size < 32 else box(1, 7.75, 15, 8.25),
    )
    p.fill(intersect(grid, inner), line, 0.8)
    p.outline(globe, "#123F78")


def draw_clipboard(p):
    """138: a clipboard with a written sheet and a metal clip."""
    board = box(2, 2, 14, 15.5, 1)
    p.shape(board, linear("#D99A5B", "#9A5F2C", 0, 2, 0, 15), "#4F2F12")
    sheet = box(4, 4, 12, 14)
    p.shape(sheet, "#FFFFFF", "#8A94A3")
    for y in (7, 9, 11):
        p.fill(box(5.5, y, 10.5, y + (1 if p.size < 32 else 0.5)), "#6F8FB8")
    clip = box(5, 1, 11, 4.5, 1)
    p.shape(clip, linear("#F2F4F7", "#8C96A3", 0, 1, 0, 4.5), "#333A44")
    p.fill(box(7, 1.5 if p.size >= 32 else 1, 9, 2), "#333A44")


def gear(cx, cy, r_body, r_tooth, teeth, r_hole):
    parts = [circle(cx, cy, r_body)]
    for i in range(teeth):
        a = 360 / teeth * i
        w = 0.9
        parts.append(polygon(*rotated([(0, -w), (r_tooth, -w * 0.8), (r_tooth, w * 0.8), (0, w)], a, cx, cy)))
    return subtract(union(*parts), circle(cx, cy, r_hole))


GEAR_16 = [
    "#..##..#",
    ".######.",
    ".##..##.",
    "###..###",
    ".##..##.",
    ".######.",
    "#..##..#",
]


def draw_executable(p):
    """139: a program window with a gear in it."""
    frame = box(1, 2, 15, 14, 0.5)
    p.shape(frame, "#F4F6F9", "#22324A")
    if p.size >= 32:
        p.fill(box(2, 3, 14, 6), linear("#5AA8F2", "#2160B4", 0, 3, 0, 6))
        p.fill(box(2, 6, 14, 6.5), "#22324A")
        p.fill(box(11, 4, 13, 5), "#FFFFFF")
        p.shape(gear(8, 10.2, 2.3, 3.35, 8, 0.95), linear("#B7BEC8", "#6B7480", 0, 7, 0, 14), "#2B313A")
    else:
        p.fill(box(2, 3, 14, 5), linear("#5AA8F2", "#2160B4", 0, 3, 0, 5))
        p.fill(box(2, 5, 14, 6), "#22324A")
        p.fill(box(11, 3, 13, 4), "#FFFFFF")
        # Too small for teeth drawn as shapes: placed by hand, pixel by pixel.
        p.fill(pixels(GEAR_16, 4, 6), "#5F6873")


def draw_exit(p):
    """143: an open door with an arrow leaving through it."""
    doorway = box(2, 1, 10, 15)
    p.shape(doorway, "#3B2A22", "#1E140F")
    leaf = polygon((2, 1), (6.5, 2.5), (6.5, 15.5), (2, 15))
    p.shape(leaf, linear("#C98A4E", "#8C5526", 2, 0, 7, 0), "#4A2A10")
    p.fill(box(5, 8, 6, 9) if p.size < 32 else circle(5.5, 8.5, 0.6), "#FFE08A")
    arrow = union(box(7, 7, 12, 10), polygon((11, 4), (15.5, 8.5), (11, 13)))
    p.shape(arrow, linear("#7DE06A", "#2F9A2A", 0, 4, 0, 13), "#14571A")


def draw_about(p):
    """144: the information sign."""
    disc = circle(8, 8, 7)
    p.shape(disc, radial("#7CC4FF", "#1752B0", 5.5, 4.5, 11), "#0E3570")
    letter = union(box(7, 3, 9, 5), box(7, 6, 9, 12), box(6, 6, 9, 7), box(6, 11, 10, 12))
    p.fill(letter, "#FFFFFF")


def draw_save(p):
    """145: a floppy disk."""
    disk = polygon((1, 1), (13, 1), (15, 3), (15, 15), (1, 15))
    p.shape(disk, linear("#5B8FE0", "#21479A", 0, 1, 0, 15), "#112A5C")
    shutter = box(4, 1, 12, 6)
    p.shape(shutter, linear("#F0F3F7", "#A3ADBA", 0, 1, 0, 6), "#112A5C")
    p.fill(box(9, 2, 11, 5), "#2A3340")
    label = box(3, 9, 13, 15)
    p.shape(label, "#FFFFFF", "#112A5C")
    if p.size >= 32:
        for y in (11, 12.5):
            p.fill(box(4.5, y, 11.5, y + 0.5), "#9FB3D1")


def draw_pencil(p):
    """1010: a pencil writing towards the lower left."""
    angle, cx, cy = -45, 8.3, 7.7
    half = 1.9 if p.size >= 32 else 2.3
    body = polygon(*rotated([(-2.8, -half), (5.2, -half), (5.2, half), (-2.8, half)], angle, cx, cy))
    ferrule = polygon(*rotated([(5.2, -half), (6.4, -half), (6.4, half), (5.2, half)], angle, cx, cy))
    eraser = polygon(*rotated([(6.4, -half), (7.6, -half), (8.0, -half + 0.4), (8.0, half - 0.4), (7.6, half),
                               (6.4, half)], angle, cx, cy))
    wood = polygon(*rotated([(-2.8, -half), (-8.2, 0), (-2.8, half)], angle, cx, cy))
    lead = polygon(*rotated([(-6.3, -0.7), (-8.3, 0), (-6.3, 0.7)], angle, cx, cy))
    whole = union(body, ferrule, eraser, wood)
    p.fill(body, linear("#FFD95A", "#E09A10", 6, 5, 10, 9))
    p.fill(polygon(*rotated([(-2.8, 0.6), (5.2, 0.6), (5.2, half), (-2.8, half)], angle, cx, cy)), "#C97F08")
    p.fill(ferrule, "#B9C0C9")
    p.fill(eraser, "#F28CA0")
    p.fill(wood, "#F4D3A0")
    p.fill(lead, "#2E2E33")
    p.outline(whole, "#3E2A0A")


CIRCLE_16 = [
    "....####....",
    "..########..",
    ".###....###.",
    ".##......##.",
    "##........##",
    "##........##",
    "##........##",
    "##........##",
    ".##......##.",
    ".###....###.",
    "..########..",
    "....####....",
]


def draw_circle_tool(p):
    """1011: a blue circle outline."""
    if p.size < 32:
        p.fill(pixels(CIRCLE_16, 2, 2), "#2B6FE0")  # a drawn circle this small blurs
        return
    shape = ring(8, 8, 6.5, 5)
    p.fill(shape, "#2B6FE0")
    p.outline(shape, "#143E8C")


def draw_square_tool(p):
    """1012: a blue square outline."""
    w = 2.0 if p.size < 32 else 1.5
    shape = subtract(box(2, 2, 14, 14), box(2 + w, 2 + w, 14 - w, 14 - w))
    p.fill(shape, "#2B6FE0")
    if p.size >= 32:
        p.outline(shape, "#143E8C")


def draw_preview_initial(p):
    """1013: an empty, transparent-looking tile waiting for a picture."""
    tile = box(1, 1, 15, 15, 1)
    cell = 2
    p.fill(tile, "#FFFFFF")
    checks = lambda x, y: -1.0 if (int(x // cell) + int(y // cell)) % 2 else 1.0
    p.fill(intersect(tile, checks), "#CDD2D9")
    p.outline(tile, "#7A828E")


def draw_cross(p):
    """1014: a red cross."""
    w = 3.4
    cross = union(segment(3.5, 3.5, 12.5, 12.5, w), segment(12.5, 3.5, 3.5, 12.5, w))
    p.shape(cross, linear("#FF7A6A", "#C8261A", 0, 2, 0, 14), "#6E0F08")


def draw_tick(p):
    """1015: a green tick."""
    w = 3.2
    tick = union(segment(2.8, 8.6, 6.3, 12.1, w), segment(6.3, 12.1, 13.2, 3.8, w))
    p.shape(tick, linear("#7BE36E", "#2A9A26", 0, 3, 0, 14), "#105A12")


def draw_undo(p):
    """1016: a blue arrow curving back to the left (undo)."""
    cx, cy, r_mid, w = 9.3, 9.6, 3.5, 2.4
    right_half = box(cx, 0, 16, 16)
    arc = intersect(ring(cx, cy, r_mid + w / 2, r_mid - w / 2), right_half)
    top = box(5.5, cy - r_mid - w / 2, cx + 0.01, cy - r_mid + w / 2)
    tail = box(6.5, cy + r_mid - w / 2, cx + 0.01, cy + r_mid + w / 2)
    head = polygon((1.2, cy - r_mid), (6.2, cy - r_mid - 4.3), (6.2, cy - r_mid + 4.3))
    arrow = union(arc, top, tail, head)
    p.shape(arrow, linear("#6FB2FF", "#1D5FC4", 0, 2, 0, 14), "#0F3A80")


ICONS = [
    (128, "app", draw_app),
    (134, "screen", draw_screen),
    (136, "picture_file", draw_picture_file),
    (137, "web", draw_web),
    (138, "clipboard", draw_clipboard),
    (139, "executable", draw_executable),
    (143, "exit", draw_exit),
    (144, "about", draw_about),
    (145, "save", draw_save),
    (1010, "pencil", draw_pencil),
    (1011, "circle", draw_circle_tool),
    (1012, "square", draw_square_tool),
    (1013, "preview_initial", draw_preview_initial),
    (1014, "cross", draw_cross),
    (1015, "tick", draw_tick),
    (1016, "undo", draw_undo),
]

# The main window loads the application icon as a 32 x 32, 24-bit image; the
# image list of the format list is 24-bit with a mask as well. Both follow the
# display scale, so the 24-bit images come at every size the icon has: 16 and
# 32 first, as before, the others after them.
WITH_24BIT = {128}

# A 16-pixel slot (a button's icon, a list row's) at 125, 150, 200, 250 and
# 300% of the display scale; the first two images stay 16 and 32 as before.
SIZES = (16, 32, 20, 24, 40, 48)
# The icon also shown in 32-pixel slots (the window's and the About box's
# icon, the icon preview's) at 150 and 200%. The preview's first icon (1013)
# is replaced by the program's as the window starts, so it needs no more.
SIZES_OF = {128: SIZES + (64,)}


def draw_placeholder():
    """Bitmap 132: a soft grey field with a framed-picture sign, 160 x 160."""
    p = Painter(160, grid=160)
    p.fill(box(0, 0, 160, 160), linear("#F4F5F7", "#C8CCD2", 0, 0, 0, 160))
    frame = box(38, 44, 122, 116, 6)
    p.fill(inset(frame, -2), "#000000", 0.08)  # a faint halo lifts it off the field
    p.shape(frame, "#EEF0F2", "#9097A1", 2)
    pic = box(48, 54, 112, 106, 2)
    p.fill(pic, linear("#E1E5EA", "#CDD2D8", 0, 54, 0, 106))
    p.fill(circle(94, 70, 7), "#B7BDC6")
    p.fill(intersect(pic, polygon((48, 106), (48, 94), (66, 74), (82, 92), (90, 84), (112, 102), (112, 106))),
           "#A3AAB4")
    p.outline(pic, "#9097A1", 1)
    return p


CURSOR_HOTSPOT = (0, 0)

# The usual arrow, one pixel per cell: '#' black edge, 'o' coloured body.
ARROW = [
    "#",
    "##",
    "#o#",
    "#oo#",
    "#ooo#",
    "#oooo#",
    "#ooooo#",
    "#oooooo#",
    "#ooooooo#",
    "#oooooooo#",
    "#ooooooooo#",
    "#oooooo#####",
    "#ooo#oo#",
    "#oo#.#oo#",
    "#o#..#oo#",
    "##....#oo#",
    "#.....#oo#",
    ".......#oo#",
    ".......#oo#",
    "........##",
]


def draw_cursor():
    """Cursor 1005: the arrow filled with a rainbow, black-edged, tip at 0,0."""
    p = Painter(32, grid=32)

    def rainbow(x, y):
        h = max(0.0, min(1.0, (y + x * 0.3 - 2.0) / 17.0)) * 0.78
        r, g, b = colorsys.hsv_to_rgb(h, 0.9, 1.0)
        return (r * 255, g * 255, b * 255)
    p.fill(pixels(ARROW, 0, 0, "o"), rainbow)
    p.fill(pixels(ARROW, 0, 0, "#"), "#000000")
    return p


# ---------------------------------------------------------------- files -----

def and_mask_rows(rows, transparent):
    """AND mask rows, bottom-up, 1 bit per pixel, each row padded to 4 bytes."""
    w = len(rows[0])
    stride = (w + 31) // 32 * 4
    out = bytearray()
    for row in reversed(rows):
        bits = bytearray(stride)
        for x, px in enumerate(row):
            if transparent(px):
                bits[x // 8] |= 0x80 >> (x % 8)
        out += bits
    return bytes(out)


def dib_image(rows, bits):
    """An icon/cursor image as a .ico/.cur stores it: header, XOR rows, AND rows."""
    w, h = len(rows[0]), len(rows)
    transparent = lambda px: px[3] < MASK_THRESHOLD
    xor = bytearray()
    stride = (w * bits + 31) // 32 * 4
    for row in reversed(rows):
        line = bytearray()
        for px in row:
            r, g, b, a = px
            if bits == 32:
                line += bytes((b, g, r, a))
            elif transparent(px):
                line += b"\0\0\0"  # black XOR keeps the screen as it is
            else:
                c = lerp(FACE, (r, g, b), a / 255)
                line += bytes(int(round(v)) for v in (c[2], c[1], c[0]))
        line += bytes(stride - len(line))
        xor += line
    mask = and_mask_rows(rows, transparent)
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, bits, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return header + bytes(xor) + mask


def icon_file(images, cursor_hotspot=None):
    """images: list of (rows, bits). Returns .ico bytes, or .cur bytes with a hotspot."""
    kind = 2 if cursor_hotspot else 1
    blobs = [dib_image(rows, bits) for rows, bits in images]
    out = struct.pack("<HHH", 0, kind, len(blobs))
    offset = 6 + 16 * len(blobs)
    for (rows, bits), blob in zip(images, blobs):
        w, h = len(rows[0]), len(rows)
        if cursor_hotspot:
            f1, f2 = cursor_hotspot
        else:
            f1, f2 = 1, bits
        out += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, f1, f2, len(blob), offset)
        offset += len(blob)
    return out + b"".join(blobs)


def bmp_file(rows):
    """A 24-bit bottom-up Windows bitmap file."""
    w, h = len(rows[0]), len(rows)
    stride = (w * 3 + 3) // 4 * 4
    data = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for r, g, b, _a in row:
            line += bytes((b, g, r))
        data += line + bytes(stride - len(line))
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    head = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(data), 0, 0, 14 + len(info))
    return head + info + bytes(data)


def write(path, data):
    with open(path, "wb") as f:
        f.write(data)


def make_all(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    written = []
    for res_id, name, draw in ICONS:
        images = []
        rendered = {}
        for size in SIZES_OF.get(res_id, SIZES):
            p = Painter(size)
            draw(p)
            rendered[size] = p.rgba()
            images.append((rendered[size], 32))
        if res_id in WITH_24BIT:
            order = [16, 32] + [size for size in SIZES_OF.get(res_id, SIZES) if size not in (16, 32)]
            images += [(rendered[size], 24) for size in order]
        path = os.path.join(out_dir, f"{name}.ico")
        write(path, icon_file(images))
        written.append(path)
    path = os.path.join(out_dir, "placeholder.bmp")
    write(path, bmp_file(draw_placeholder().rgba()))
    written.append(path)
    path = os.path.join(out_dir, "capture_arrow.cur")
    write(path, icon_file([(draw_cursor().rgba(), 32)], cursor_hotspot=CURSOR_HOTSPOT))
    written.append(path)
    return written


# ---------------------------------------------------------------- preview ---

def read_icon_file(data):
    """Parses .ico/.cur bytes back into (width, height, bits, rgba rows) per image."""
    _, kind, count = struct.unpack_from("<HHH", data, 0)
    images = []
    for i in range(count):
        _w, _h, _c, _r, _f1, _f2, size, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        hsize, w, h2, _planes, bits = struct.unpack_from("<IiiHH", data, offset)
        h = h2 // 2
        xor_at = offset + hsize
        stride = (w * bits + 31) // 32 * 4
        mask_at = xor_at + stride * h
        mstride = (w + 31) // 32 * 4
        rows = []
        for y in range(h):
            src = h - 1 - y
            row = []
            for x in range(w):
                o = xor_at + src * stride + x * (bits // 8)
                b, g, r = data[o], data[o + 1], data[o + 2]
                masked = data[mask_at + src * mstride + x // 8] & (0x80 >> (x % 8))
                if bits == 32:
                    a = data[o + 3]
                else:
                    a = 0 if masked else 255
                row.append((r, g, b, a, bool(masked)))
            rows.append(row)
        images.append((w, h, bits, rows))
    return kind, images


def read_bmp_file(data):
    offset, = struct.unpack_from("<I", data, 10)
    _hs, w, h, _planes, bits = struct.unpack_from("<IiiHH", data, 14)
    stride = (w * bits + 31) // 32 * 4
    rows = []
    for y in range(h):
        o = offset + (h - 1 - y) * stride
        rows.append([(data[o + 3 * x + 2], data[o + 3 * x + 1], data[o + 3 * x], 255, False) for x in range(w)])
    return w, h, bits, rows


class Sheet:
    def __init__(self, w, h, bg):
        self.w, self.h = w, h
        self.px = [list(bg) for _ in range(w * h)]

    def rect(self, x0, y0, w, h, colour):
        for y in range(max(0, y0), min(self.h, y0 + h)):
            for x in range(max(0, x0), min(self.w, x0 + w)):
                self.px[y * self.w + x] = list(colour)

    def blit(self, rows, x0, y0, scale, check_mask=False):
        for y, row in enumerate(rows):
            for x, (r, g, b, a, masked) in enumerate(row):
                for dy in range(scale):
                    for dx in range(scale):
                        i = (y0 + y * scale + dy) * self.w + x0 + x * scale + dx
                        if check_mask and masked != (a < MASK_THRESHOLD):
                            self.px[i] = [255, 0, 255]  # mask and alpha disagree
                            continue
                        d = self.px[i]
                        t = a / 255
                        self.px[i] = [d[0] + (r - d[0]) * t, d[1] + (g - d[1]) * t, d[2] + (b - d[2]) * t]

    def text(self, s, x, y, colour, scale=2):
        for ch in s:
            glyph = DIGITS.get(ch)
            if glyph:
                for gy, line in enumerate(glyph):
                    for gx, on in enumerate(line):
                        if on == "#":
                            self.rect(x + gx * scale, y + gy * scale, scale, scale, colour)
            x += 4 * scale

    def png(self):
        return png_file(self.w, self.h, [[tuple(max(0, min(255, int(round(v)))) for v in self.px[y * self.w + x])
                                          for x in range(self.w)] for y in range(self.h)])


def png_file(w, h, rows):
    """PNG bytes of rows of (r, g, b) or (r, g, b, a) tuples, top row first."""
    channels = len(rows[0][0])
    raw = bytearray()
    for row in rows:
        raw.append(0)
        for px in row:
            raw += bytes(px)

    def chunk(tag, body):
        return struct.pack(">I", len(body)) + tag + body + struct.pack(">I", zlib.crc32(tag + body))
    colour_type = 6 if channels == 4 else 2
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, colour_type, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


# The sizes a Linux desktop looks for in the hicolor icon theme.
APP_PNG_SIZES = (16, 32, 48, 64, 128, 256)


def make_app_pngs(theme_dir, name):
    """Glyphmint's own mark, drawn at each size, as theme_dir/NxN/apps/name.png."""
    for size in APP_PNG_SIZES:
        p = Painter(size)
        draw_app(p)
        folder = os.path.join(theme_dir, f"{size}x{size}", "apps")
        os.makedirs(folder, exist_ok=True)
        write(os.path.join(folder, f"{name}.png"), png_file(size, size, p.rgba()))


DIGITS = {
    "0": ["###", "#.#", "#.#", "#.#", "###"], "1": [".#.", "##.", ".#.", ".#.", "###"],
    "2": ["###", "..#", "###", "#..", "###"], "3": ["###", "..#", ".##", "..#", "###"],
    "4": ["#.#", "#.#", "###", "..#", "..#"], "5": ["###", "#..", "###", "..#", "###"],
    "6": ["###", "#..", "###", "#.#", "###"], "7": ["###", "..#", "..#", ".#.", ".#."],
    "8": ["###", "#.#", "###", "#.#", "###"], "9": ["###", "#.#", "###", "..#", "###"],
}

LIGHT, DARK = (240, 240, 240), (48, 50, 56)


def make_preview(out_dir, path):
    """Each row: id, then on a light and on a dark field the images at 1x and 4x."""
    entries = []
    for res_id, name, _draw in ICONS:
        with open(os.path.join(out_dir, f"{name}.ico"), "rb") as f:
            entries.append((str(res_id), read_icon_file(f.read())[1]))
    with open(os.path.join(out_dir, "capture_arrow.cur"), "rb") as f:
        entries.append(("1005", read_icon_file(f.read())[1]))

    def part_width(images):
        return sum(w + 6 + w * 4 + 10 for w, _h, _b, _r in images)

    label_w, pad = 40, 8
    col_w = label_w + 2 * (max(part_width(imgs) for _id, imgs in entries) + pad)
    row_h = max(h for _id, imgs in entries for _w, h, _b, _r in imgs) * 4 + pad
    half = (len(entries) + 1) // 2
    with open(os.path.join(out_dir, "placeholder.bmp"), "rb") as f:
        bmp = read_bmp_file(f.read())
    sheet = Sheet(col_w * 2 + pad, row_h * half + bmp[1] + 2 * pad, (200, 200, 200))
    for n, (label, images) in enumerate(entries):
        x0, y0 = (n // half) * col_w + pad, (n % half) * row_h + pad
        sheet.text(label, x0, y0 + 4, (20, 20, 20))
        x = x0 + label_w
        for bg in (LIGHT, DARK):
            span = part_width(images) + pad
            sheet.rect(x - 4, y0 - 4, span, row_h - 2, bg)
            for w, h, bits, rows in images:
                sheet.blit(rows, x, y0, 1, check_mask=True)
                sheet.blit(rows, x + w + 6, y0, 4)
                if bits == 24:
                    sheet.rect(x, y0 + h + 3, w, 2, (230, 120, 0))  # marks the 24-bit images
                x += w * 5 + 16
            x += pad
    sheet.blit(bmp[3], pad + label_w, row_h * half + pad, 1)
    write(path, sheet.png())


def main(argv):
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--out", default=ART_DIR, help="folder for the .ico, .cur and .bmp files")
    ap.add_argument("--preview", metavar="PNG", help="also write a contact sheet of the artwork")
    ap.add_argument("--app-icons", metavar="THEME_DIR",
                    help="only write the program's icon as PNGs into an icon theme folder (the Linux launcher's)")
    args = ap.parse_args(argv)
    if args.app_icons:
        make_app_pngs(args.app_icons, "glyphmint")
        return
    for path in make_all(args.out):
        print(os.path.relpath(path, ROOT) if path.startswith(ROOT) else path)
    if args.preview:
        make_preview(args.out, args.preview)
        print(args.preview)


if __name__ == "__main__":
    main(sys.argv[1:])
