#!/usr/bin/env python3
"""Draws the editor's two embedded pictures and writes them to assets/.

  assets/ravizirorudeillustration.png  1488 x 1057 opaque RGB: a street with rubbish bags
  assets/Skorvel VST.png               1151 x 231 RGBA: the "Skorvel VST" lettering

Only the standard library is used. Everything is drawn from polygons filled with
anti-aliasing, and every random choice comes from a fixed seed, so a second run writes
identical files. After writing, each file is decoded again and its format checked.
"""
import math
import random
import struct
import sys
import zlib
from array import array
from pathlib import Path

ASSETS_DIR = Path(__file__).resolve().parent.parent / "assets"
ILLUSTRATION_FILE = ASSETS_DIR / "ravizirorudeillustration.png"
LOGO_FILE = ASSETS_DIR / "Skorvel VST.png"


def hex_colour(argb):
    return ((argb >> 16) & 255) / 255.0, ((argb >> 8) & 255) / 255.0, (argb & 255) / 255.0


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def clamp(x, lo=0.0, hi=1.0):
    return lo if x < lo else hi if x > hi else x


# The faceplate's palette.
NAVY = hex_colour(0xff10264a)
DEEP_BLUE = hex_colour(0xff0b254c)
MID_BLUE = hex_colour(0xff123b78)
STEEL_BLUE = hex_colour(0xff1b437e)
BRIGHT_BLUE = hex_colour(0xff155bc7)
ICE = hex_colour(0xffe8f1fc)
PALE_BLUE = hex_colour(0xffb9cfe8)
CYAN = hex_colour(0xff5ec8ff)
PINK_RED = hex_colour(0xffff728f)
CREAM = hex_colour(0xfff7f5eb)


# ---------------------------------------------------------------------------------------------
# Canvas and rasteriser

SUBSCANLINES = 8  # vertical samples per pixel row; horizontal coverage is exact


class Canvas:
    """Premultiplied RGBA pixels in floats, with anti-aliased non-zero polygon filling."""

    def __init__(self, width, height, colour=(0.0, 0.0, 0.0), alpha=0.0):
        n = width * height
        self.width, self.height = width, height
        self.r = array("d", [colour[0] * alpha]) * n
        self.g = array("d", [colour[1] * alpha]) * n
        self.b = array("d", [colour[2] * alpha]) * n
        self.a = array("d", [alpha]) * n

    def fill(self, polygons, paint, alpha=1.0):
        """Composites polygons over the canvas. paint is an (r, g, b) colour or a function
        of the pixel centre (x, y) returning (r, g, b, alpha)."""
        rp, gp, bp, ap = self.r, self.g, self.b, self.a
        shaded = callable(paint)
        if not shaded:
            cr, cg, cb = paint
        for y, left, coverage in self._coverage(polygons):
            row = y * self.width + left
            py = y + 0.5
            for i, c in enumerate(coverage):
                if c <= 1e-6:
                    continue
                if shaded:
                    cr, cg, cb, ca = paint(left + i + 0.5, py)
                    k = (c if c < 1.0 else 1.0) * alpha * ca
                else:
                    k = (c if c < 1.0 else 1.0) * alpha
                j = row + i
                keep = 1.0 - k
                rp[j] = cr * k + rp[j] * keep
                gp[j] = cg * k + gp[j] * keep
                bp[j] = cb * k + bp[j] * keep
                ap[j] = k + ap[j] * keep

    def _coverage(self, polygons):
        """Yields (row, first column, coverage per column) for every row the polygons touch."""
        edges = []
        xs_all = []
        for poly in polygons:
            for i in range(len(poly)):
                (xa, ya), (xb, yb) = poly[i - 1], poly[i]
                xs_all.append(xb)
                if ya == yb:
                    continue
                direction = 1
                if ya > yb:
                    xa, ya, xb, yb, direction = xb, yb, xa, ya, -1
                edges.append((ya, yb, xa, (xb - xa) / (yb - ya), direction))
        if not edges:
            return
        top = max(0, int(math.floor(min(e[0] for e in edges))))
        bottom = min(self.height - 1, int(math.ceil(max(e[1] for e in edges))) - 1)
        left = max(0, int(math.floor(min(xs_all))))
        right = min(self.width - 1, int(math.floor(max(xs_all))))
        if left > right or top > bottom:
            return
        span = right - left + 1
        edges.sort()
        step = 1.0 / SUBSCANLINES
        active, next_edge = [], 0
        for y in range(top, bottom + 1):
            while next_edge < len(edges) and edges[next_edge][0] < y + 1:
                active.append(edges[next_edge])
                next_edge += 1
            active = [e for e in active if e[1] > y]
            if not active:
                continue
            cover = [0.0] * (span + 1)
            run = [0.0] * (span + 1)
            for s in range(SUBSCANLINES):
                sy = y + (s + 0.5) * step
                crossings = sorted((xa + (sy - ya) * k, d) for ya, yb, xa, k, d in active
                                   if ya <= sy < yb)
                winding, start = 0, 0.0
                for x, d in crossings:
                    if winding == 0:
                        start = x
                    winding += d
                    if winding == 0:
                        _add_span(cover, run, start - left, x - left, span, step)
            total = 0.0
            for i in range(span):
                total += run[i]
                cover[i] += total
            del cover[span]
            yield y, left, cover

    def rgb_bytes(self, grain, seed):
        """Opaque 8-bit RGB rows; grain is the amplitude of the added noise (0..1 units)."""
        rng = random.Random(seed)
        rows = []
        for y in range(self.height):
            row = bytearray(self.width * 3)
            base = y * self.width
            for x in range(self.width):
                j = base + x
                n = (rng.random() + rng.random() - 1.0) * grain
                row[3 * x] = _byte(self.r[j] + n)
                row[3 * x + 1] = _byte(self.g[j] + n)
                row[3 * x + 2] = _byte(self.b[j] + n)
            rows.append(bytes(row))
        return rows

    def rgba_bytes(self):
        """Straight-alpha 8-bit RGBA rows."""
        rows = []
        for y in range(self.height):
            row = bytearray(self.width * 4)
            base = y * self.width
            for x in range(self.width):
                j = base + x
                a = _byte(self.a[j])
                if a:
                    inv = 1.0 / self.a[j]
                    row[4 * x:4 * x + 4] = bytes((_byte(self.r[j] * inv), _byte(self.g[j] * inv),
                                                  _byte(self.b[j] * inv), a))
            rows.append(bytes(row))
        return rows


def _add_span(cover, run, a, b, n, weight):
    a = a if a > 0.0 else 0.0
    b = b if b < n else float(n)
    if b <= a:
        return
    ia, ib = int(a), int(b)
    if ia == ib:
        cover[ia] += (b - a) * weight
        return
    cover[ia] += (ia + 1 - a) * weight
    run[ia + 1] += weight
    run[ib] -= weight
    cover[ib] += (b - ib) * weight


def _byte(v):
    v = int(v * 255.0 + 0.5)
    return 0 if v < 0 else 255 if v > 255 else v


# ---------------------------------------------------------------------------------------------
# Shapes. Every helper returns polygons wound the same way, so overlapping pieces unite.

def signed_area(poly):
    return 0.5 * sum(x0 * y1 - x1 * y0 for (x0, y0), (x1, y1) in zip(poly, poly[1:] + poly[:1]))


def oriented(poly, positive=True):
    return poly if (signed_area(poly) >= 0) == positive else poly[::-1]


def rect(x0, y0, x1, y1):
    return oriented([(x0, y0), (x1, y0), (x1, y1), (x0, y1)])


def ellipse(cx, cy, rx, ry, rotation=0.0, steps=None):
    steps = steps or max(16, int(math.tau * max(rx, ry) / 2.5))
    c, s = math.cos(rotation), math.sin(rotation)
    pts = []
    for i in range(steps):
        t = math.tau * i / steps
        ex, ey = rx * math.cos(t), ry * math.sin(t)
        pts.append((cx + ex * c - ey * s, cy + ex * s + ey * c))
    return oriented(pts)


def arc(cx, cy, rx, ry, a0, a1, steps=24):
    """Points along an elliptical arc; angles in degrees, y pointing down."""
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]


def stroke(points, width, closed=False):
    """A smooth polyline of the given width with round ends, as polygons."""
    half = width / 2.0
    n = len(points)
    normals = []
    segments = n if closed else n - 1
    for i in range(segments):
        (x0, y0), (x1, y1) = points[i], points[(i + 1) % n]
        length = math.hypot(x1 - x0, y1 - y0) or 1.0
        normals.append((-(y1 - y0) / length, (x1 - x0) / length))
    left, right = [], []
    for i in range(n):
        if closed:
            na, nb = normals[i - 1], normals[i % segments]
        else:
            na, nb = normals[max(i - 1, 0)], normals[min(i, segments - 1)]
        mx, my = na[0] + nb[0], na[1] + nb[1]
        m = math.hypot(mx, my) or 1.0
        mx, my = mx / m, my / m
        scale = half / max(0.3, mx * na[0] + my * na[1])
        x, y = points[i]
        left.append((x + mx * scale, y + my * scale))
        right.append((x - mx * scale, y - my * scale))
    if closed:
        outer, inner = oriented(left), oriented(right)
        if abs(signed_area(outer)) < abs(signed_area(inner)):
            outer, inner = oriented(right), oriented(left)
        return [outer, oriented(inner, positive=False)]
    return [oriented(left + right[::-1]), ellipse(*points[0], half, half),
            ellipse(*points[-1], half, half)]


def translated(polygons, dx, dy):
    return [[(x + dx, y + dy) for x, y in poly] for poly in polygons]


# ---------------------------------------------------------------------------------------------
# PNG writing and checking

def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def _filtered(row, prev, bpp):
    """The row under the PNG filter with the smallest sum of absolute residuals."""
    n = len(row)
    left = bytes(bpp) + row[:n - bpp]
    up_left = bytes(bpp) + prev[:n - bpp]
    candidates = [
        (0, row),
        (1, bytes((x - a) & 255 for x, a in zip(row, left))),
        (2, bytes((x - b) & 255 for x, b in zip(row, prev))),
        (4, bytes((x - _paeth(a, b, c)) & 255 for x, a, b, c in zip(row, left, prev, up_left))),
    ]
    cost = lambda data: sum(v if v < 128 else 256 - v for v in data)
    kind, data = min(candidates, key=lambda cand: cost(cand[1]))
    return bytes((kind,)) + data


def _chunk(tag, data):
    return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data))


def write_png(path, width, height, rows, colour_type):
    bpp = {2: 3, 6: 4}[colour_type]
    raw = bytearray()
    prev = bytes(width * bpp)
    for row in rows:
        raw += _filtered(row, prev, bpp)
        prev = row
    header = struct.pack(">IIBBBBB", width, height, 8, colour_type, 0, 0, 0)
    png = (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header)
           + _chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + _chunk(b"IEND", b""))
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(png)


def require(condition, message):
    if not condition:
        raise SystemExit(f"check failed: {message}")


def read_png(path):
    """Decodes an 8-bit, non-interlaced truecolour PNG: (header fields, chunk tags, rows)."""
    data = path.read_bytes()
    require(data[:8] == b"\x89PNG\r\n\x1a\n", f"{path.name} is not a PNG")
    pos, idat, tags, header = 8, b"", [], None
    while pos < len(data):
        length, tag = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        crc = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])[0]
        require(crc == zlib.crc32(tag + body), f"bad CRC in {tag}")
        tags.append(tag.decode())
        if tag == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif tag == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour_type, _, _, interlace = header
    require(depth == 8 and interlace == 0 and colour_type in (2, 6), f"unexpected header {header}")
    bpp = 3 if colour_type == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * bpp
    require(len(raw) == height * (stride + 1), "image data has the wrong length")
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = row[i - bpp] if i >= bpp else 0
            c = prev[i - bpp] if i >= bpp else 0
            b = prev[i]
            row[i] = (row[i] + (0, a, b, (a + b) >> 1, _paeth(a, b, c))[kind]) & 255
        rows.append(row)
        prev = row
    return header, tags, rows


def check_illustration(path):
    """Opaque 8-bit RGB of the expected size: colour type 2 and no transparency chunk."""
    (width, height, depth, colour_type, *_), tags, _ = read_png(path)
    require((width, height) == ILLUSTRATION_SIZE, f"illustration is {width} x {height}")
    require((colour_type, depth) == (2, 8), f"illustration has colour type {colour_type}, depth {depth}")
    require("tRNS" not in tags, "illustration carries transparency")


def check_logo(path):
    """RGBA of the expected size, transparent everywhere outside the artwork's bounds.
    Returns the fractions of fully opaque and fully transparent pixels."""
    (width, height, depth, colour_type, *_), _, rows = read_png(path)
    require((width, height) == LOGO_SIZE, f"logo is {width} x {height}")
    require((colour_type, depth) == (6, 8), f"logo has colour type {colour_type}, depth {depth}")
    opaque = transparent = 0
    for y, row in enumerate(rows):
        for x in range(width):
            alpha = row[4 * x + 3]
            inside = LOGO_LEFT <= x <= LOGO_RIGHT and LOGO_TOP <= y <= LOGO_BOTTOM
            require(inside or alpha == 0, f"logo pixel ({x}, {y}) outside the artwork is visible")
            opaque += alpha == 255
            transparent += alpha == 0
    require(opaque > 0, "logo is empty")
    return opaque / (width * height), transparent / (width * height)


# ---------------------------------------------------------------------------------------------
# The logo: hand-drawn monoline letters, outlined and shadowed

LOGO_SIZE = (1151, 231)
LOGO_LEFT, LOGO_RIGHT, LOGO_TOP, LOGO_BOTTOM = 235, 916, 31, 213  # inclusive artwork bounds
LOGO_MARGIN_PX = 3.0

# Letters on a cap height of 100 units, y pointing down, baseline at 100, x-height at 30.
# Each letter is a list of stroke centre lines; "closed" first marks a letter drawn as one loop.
GLYPHS = {
    "S": [arc(28, 25, 26, 25, -25, -270, 28) + arc(28, 75, 28, 25, -90, 155, 28)[1:]],
    "k": [[(0, 0), (0, 100)], [(44, 30), (3, 70)], [(17, 57), (46, 100)]],
    "o": ["closed", arc(30, 65, 30, 35, 0, 360, 40)[:-1]],
    "r": [[(0, 30), (0, 100)], arc(32, 62, 32, 32, 180, 285, 16)],
    "v": [[(0, 30), (26, 100)], [(26, 100), (52, 30)]],
    "e": [[(2, 65), (60, 65)], arc(31, 65, 29, 35, 0, -315, 36)],
    "l": [[(0, 0), (0, 100)]],
    "V": [[(0, 0), (32, 100)], [(32, 100), (64, 0)]],
    "T": [[(0, 0), (62, 0)], [(31, 0), (31, 100)]],
}
LOGO_TEXT = "Skorvel VST"
STROKE_UNITS = 21.0      # fill stroke width
OUTLINE_UNITS = 6.0      # outline added on each side
SHADOW_UNITS = (5.0, 6.0)  # drop shadow offset, right and down
GLOSS_UNITS = 4.0        # width of the shine line
GLOSS_OFFSET_UNITS = 3.5 # shine moved up and left from the centre line
GAP_UNITS = 30.0         # between the centre lines of neighbouring letters
SPACE_UNITS = 40.0       # extra gap for the word space
SLANT = 0.12             # rightward lean per unit of height


def logo_strokes():
    """(polyline, closed, is second word) in letter units, laid out along the baseline."""
    strokes, pen, word = [], 0.0, 0
    for ch in LOGO_TEXT:
        if ch == " ":
            pen += SPACE_UNITS
            word = 1
            continue
        parts = GLYPHS[ch]
        closed = parts[0] == "closed"
        lines = parts[1:] if closed else parts
        x_min = min(x for line in lines for x, _ in line)
        x_max = max(x for line in lines for x, _ in line)
        for line in lines:
            pts = [(pen + x - x_min + (100 - y) * SLANT, y) for x, y in line]
            strokes.append((pts, closed, word))
        pen += x_max - x_min + GAP_UNITS
    return strokes


def draw_logo():
    width, height = LOGO_SIZE
    strokes = logo_strokes()
    reach = STROKE_UNITS / 2 + OUTLINE_UNITS
    x0 = min(x for pts, _, _ in strokes for x, _ in pts) - reach
    x1 = max(x for pts, _, _ in strokes for x, _ in pts) + reach + SHADOW_UNITS[0]
    y0, y1 = -reach, 100 + reach + SHADOW_UNITS[1]
    box_w = LOGO_RIGHT + 1 - LOGO_LEFT - 2 * LOGO_MARGIN_PX
    box_h = LOGO_BOTTOM + 1 - LOGO_TOP - 2 * LOGO_MARGIN_PX
    scale = min(box_w / (x1 - x0), box_h / (y1 - y0))
    ox = LOGO_LEFT + (LOGO_RIGHT + 1 - LOGO_LEFT - (x1 - x0) * scale) / 2 - x0 * scale
    oy = LOGO_TOP + (LOGO_BOTTOM + 1 - LOGO_TOP - (y1 - y0) * scale) / 2 - y0 * scale
    top_px, bottom_px = oy, oy + 100 * scale

    def shapes(width_units, word=None):
        polys = []
        for pts, closed, w in strokes:
            if word is None or w == word:
                px = [(ox + x * scale, oy + y * scale) for x, y in pts]
                polys += stroke(px, width_units * scale, closed)
        return polys

    def fill_gradient(top, bottom):
        def paint(x, y):
            t = clamp((y - top_px) / (bottom_px - top_px))
            return mix(top, bottom, t * t) + (1.0,)
        return paint

    canvas = Canvas(width, height)
    outline = shapes(STROKE_UNITS + 2 * OUTLINE_UNITS)
    canvas.fill(translated(outline, SHADOW_UNITS[0] * scale, SHADOW_UNITS[1] * scale), DEEP_BLUE, 0.55)
    canvas.fill(outline, NAVY)
    canvas.fill(shapes(STROKE_UNITS, 0), fill_gradient(CREAM, mix(CREAM, PALE_BLUE, 0.8)))
    canvas.fill(shapes(STROKE_UNITS, 1), fill_gradient(mix(CYAN, ICE, 0.35), CYAN))
    # A thin shine towards the upper left of every stroke, inside the fill.
    shine = translated(shapes(GLOSS_UNITS), -GLOSS_OFFSET_UNITS * scale, -GLOSS_OFFSET_UNITS * scale)
    canvas.fill(shine, (1.0, 1.0, 1.0), 0.55)
    return canvas


# ---------------------------------------------------------------------------------------------
# The illustration: a narrow cobbled street on collection day, seen from the pavement in
# one-point perspective. World units are metres: x to the right, y up, z away from the eye.

ILLUSTRATION_SIZE = (1488, 1057)
VISIBLE_BAND = (418, 1070)   # the columns the portrait frame shows
VANISHING_PX = (840.0, 735.0)
EYE_M = 2.0
FOCAL_PX = 600.0             # pixels per metre at 1 m depth
ROAD_HALF_M = 1.35
CURB_M = 0.14
BUILDING_LINE_M = 4.3
STREET_END_M = 95.0
FLOOR_M = 3.1
HAZE = mix(ICE, PALE_BLUE, 0.45)
SEED = 1057
GRAIN = 0.03                 # amplitude of the film grain, in 0..1 colour units


def project(x, y, z):
    s = FOCAL_PX / z
    return VANISHING_PX[0] + x * s, VANISHING_PX[1] - (y - EYE_M) * s


def fog(z):
    return clamp(1.0 - math.exp(-(z - 4.0) / 60.0)) * 0.85


def wall_quad(x, z0, z1, y0, y1):
    """A rectangle on the side wall plane at x."""
    return oriented([project(x, y0, z0), project(x, y0, z1), project(x, y1, z1), project(x, y1, z0)])


def ground_quad(x0, x1, z0, z1, y=0.0):
    return oriented([project(x0, y, z0), project(x1, y, z0), project(x1, y, z1), project(x0, y, z1)])


def cell_hash(i, j):
    """A repeatable pseudo-random value in 0..1 for a grid cell."""
    h = (i * 73856093) ^ (j * 19349663) ^ 0x5bd1e995
    h = (h ^ (h >> 13)) * 1274126177
    return ((h ^ (h >> 16)) & 0xffff) / 65535.0


def paving_paint(base, light, height, size_x, size_z):
    """Setts or slabs on a horizontal plane: joints and stone-to-stone variation that fade
    out once a stone gets smaller than a few pixels, then haze towards the horizon."""
    vx, vy = VANISHING_PX

    def paint(x, y):
        if y <= vy + 0.5:
            return HAZE + (1.0,)
        z = FOCAL_PX * (EYE_M - height) / (y - vy)
        wx = (x - vx) * z / FOCAL_PX
        footprint = z * z / (FOCAL_PX * (EYE_M - height))   # metres of depth per pixel row
        detail = clamp(1.6 - footprint / (0.22 * size_z))
        colour = base
        if detail > 0.0:
            row = z / size_z
            k = math.floor(row)
            col = wx / size_x + 0.5 * (k & 1)
            c = math.floor(col)
            joint = min(min(row - k, k + 1 - row) * size_z, min(col - c, c + 1 - col) * size_x)
            edge = clamp(1.0 - joint / max(0.018, 0.6 * footprint))
            stone = cell_hash(k, c)
            colour = mix(base, light, detail * (0.1 + 0.35 * stone) * (1.0 - edge))
            colour = mix(colour, NAVY, detail * edge * 0.55)
        return mix(colour, HAZE, fog(z)) + (1.0,)
    return paint


def wall_paint(x_wall, tone, brick):
    """A side wall: darker near the ground, optional brick courses, hazy in the distance."""
    vx, vy = VANISHING_PX

    def paint(x, y):
        dx = x - vx
        z = x_wall * FOCAL_PX / dx if dx * x_wall > 0.5 else STREET_END_M
        wy = EYE_M - (y - vy) * z / FOCAL_PX
        colour = mix(tone, NAVY, clamp(1.0 - wy / 3.5) * 0.45)
        if brick:
            pixel_m = z / FOCAL_PX
            detail = clamp(1.5 - pixel_m / 0.04)
            if detail > 0.0:
                course = wy / 0.28
                joint = min(course - math.floor(course), math.ceil(course) - course) * 0.28
                colour = mix(colour, NAVY, detail * 0.3 * clamp(1.0 - joint / max(0.012, pixel_m)))
        return mix(colour, HAZE, fog(z)) + (1.0,)
    return paint


def vertical_gradient(top_y, bottom_y, top, bottom):
    def paint(x, y):
        return mix(top, bottom, clamp((y - top_y) / (bottom_y - top_y))) + (1.0,)
    return paint


def radial_glow(cx, cy, radius, inner, outer, strength):
    def paint(x, y):
        d = math.hypot(x - cx, y - cy) / radius
        t = clamp(1.0 - d)
        return mix(outer, inner, t) + (strength * t * t,)
    return paint


class Building:
    def __init__(self, rng, side, z0, z1):
        self.side, self.z0, self.z1 = side, z0, z1
        self.height = rng.uniform(11.0, 18.5)
        self.gable = rng.choice(("flat", "flat", "stepped", "pointed"))
        lit = (BRIGHT_BLUE, mix(BRIGHT_BLUE, PALE_BLUE, 0.3), mix(STEEL_BLUE, PALE_BLUE, 0.25),
               mix(BRIGHT_BLUE, STEEL_BLUE, 0.5))
        shade = (MID_BLUE, STEEL_BLUE, mix(MID_BLUE, DEEP_BLUE, 0.4), mix(STEEL_BLUE, BRIGHT_BLUE, 0.3))
        self.tone = rng.choice(lit if side < 0 else shade)
        self.brick = rng.random() < 0.5
        self.lit_windows = [rng.random() < 0.18 for _ in range(64)]
        self.shop_lit = rng.random() < 0.5

    def top_profile(self):
        """The roof line as (z, y) points from the far corner to the near one."""
        z0, z1, h = self.z0, self.z1, self.height
        zm, w = (z0 + z1) / 2, z1 - z0
        if self.gable == "pointed":
            return [(z1, h), (zm, h + 0.45 * w), (z0, h)]
        if self.gable == "stepped":
            pts, steps = [], 4
            for i in range(steps):
                za = z1 - i * w / (2 * steps + 1)
                zb = z1 - (i + 1) * w / (2 * steps + 1)
                y = h + i * 0.9
                pts += [(za, y), (zb, y)]
            pts += [(z0 + (z1 - zb), y) for zb, y in reversed(pts)]
            return pts
        return [(z1, h), (z0, h)]

    def draw(self, canvas):
        x = self.side * BUILDING_LINE_M
        z0, z1 = self.z0, self.z1
        profile = self.top_profile()
        outline = [project(x, 0.0, z0), project(x, 0.0, z1)] + [project(x, y, z) for z, y in profile]
        canvas.fill([oriented(outline)], wall_paint(x, self.tone, self.brick))
        haze = fog((z0 + z1) / 2)
        trim = mix(mix(self.tone, ICE, 0.55), HAZE, haze)
        dark = mix(mix(self.tone, NAVY, 0.6), HAZE, haze)
        coping = [project(x, y, z) for z, y in profile]
        coping += [project(x, y - 0.45, z) for z, y in reversed(profile)]
        canvas.fill([oriented(coping)], trim)
        canvas.fill([wall_quad(x, z0, z1, 3.75, 3.95)], trim)
        canvas.fill([wall_quad(x, z0 + 0.02, z0 + 0.22, 0.0, self.height)], dark, 0.5)
        self.draw_windows(canvas, x)
        self.draw_shop(canvas, x)

    def draw_windows(self, canvas, x):
        z0, z1 = self.z0, self.z1
        columns = max(1, int((z1 - z0 - 0.6) / 2.3))
        pitch = (z1 - z0) / columns
        n = 0
        y = 4.6
        while y + 2.0 < self.height - 0.7:
            for c in range(columns):
                zc = z0 + (c + 0.5) * pitch
                self.draw_window(canvas, x, zc, y, 1.15, 2.0, self.lit_windows[n % 64])
                n += 1
            y += FLOOR_M
        if self.gable != "flat":
            self.draw_window(canvas, x, (z0 + z1) / 2, self.height + 0.3, 0.9, 1.3, self.lit_windows[63])

    def draw_window(self, canvas, x, zc, y0, w, h, lit):
        za, zb = zc - w / 2, zc + w / 2
        (_, top), (_, bottom) = project(x, y0 + h, zb), project(x, y0, zb)
        if bottom - top < 2.5:
            return
        haze = fog(zc)
        frame = mix(mix(PALE_BLUE, self.tone, 0.25), HAZE, haze)
        glass = mix(mix(CYAN, ICE, 0.45) if lit else mix(DEEP_BLUE, NAVY, 0.3), HAZE, haze)
        reflection = mix(mix(BRIGHT_BLUE, PALE_BLUE, 0.3), HAZE, haze)
        t = 0.09
        # The reveal: the recess's inner side, seen on the side away from the vanishing point.
        canvas.fill([wall_quad(x, za - 0.05, za + 0.18, y0 - 0.05, y0 + h + 0.05)],
                    mix(mix(self.tone, NAVY, 0.7), HAZE, haze))
        canvas.fill([wall_quad(x, za + 0.12, zb, y0, y0 + h)], frame)
        canvas.fill([wall_quad(x, za + 0.12 + t, zb - t, y0 + t, y0 + h - t)], glass)
        if not lit:
            canvas.fill([oriented([project(x, y0 + h - t, za + 0.3), project(x, y0 + h - t, za + 0.55),
                                   project(x, y0 + t, zb - 0.25), project(x, y0 + t, zb - t)])],
                        reflection, 0.45)
        mid = (za + 0.12 + zb) / 2
        canvas.fill([wall_quad(x, mid - 0.035, mid + 0.035, y0, y0 + h),
                     wall_quad(x, za + 0.12, zb, y0 + 0.66 * h - 0.035, y0 + 0.66 * h + 0.035)], frame)
        canvas.fill([wall_quad(x, za - 0.08, zb + 0.1, y0 - 0.16, y0)], mix(mix(ICE, self.tone, 0.15), HAZE, haze))

    def draw_shop(self, canvas, x):
        z0, z1 = self.z0, self.z1
        haze = fog((z0 + z1) / 2)
        frame = mix(mix(NAVY, self.tone, 0.3), HAZE, haze)
        canvas.fill([wall_quad(x, z0 + 0.4, z0 + 1.5, 0.0, 2.5)], frame)          # door
        canvas.fill([wall_quad(x, z0 + 0.55, z0 + 1.35, 0.15, 2.35)], mix(mix(self.tone, NAVY, 0.45), HAZE, haze))
        if z1 - z0 > 4.0:
            za, zb = z0 + 2.15, z1 - 0.75
            glass = mix(ICE, CYAN, 0.4) if self.shop_lit else mix(DEEP_BLUE, STEEL_BLUE, 0.5)
            canvas.fill([wall_quad(x, z0 + 2.0, z1 - 0.6, 0.5, 3.2)], frame)
            canvas.fill([wall_quad(x, za, zb, 0.65, 3.05)], mix(glass, HAZE, haze))
            canvas.fill([wall_quad(x, z0 + 2.0, z1 - 0.6, 3.35, 3.75)], frame)
            # Reflections: slanted light bands across the glass.
            for start, width in ((0.15, 0.5), (0.5, 0.18), (0.68, 0.3)):
                a = za + (zb - za) * start
                band = [project(x, 0.65, a), project(x, 0.65, a + width), project(x, 3.05, a + width + 0.9),
                        project(x, 3.05, a + 0.9)]
                if a + width + 0.9 < zb:
                    canvas.fill([oriented(band)], mix(ICE, HAZE, haze), 0.22)


def draw_sky(canvas):
    width, height = ILLUSTRATION_SIZE
    canvas.fill([rect(0, 0, width, VANISHING_PX[1] + 20)],
                vertical_gradient(0.0, VANISHING_PX[1], mix(PALE_BLUE, BRIGHT_BLUE, 0.25), ICE))
    rng = random.Random(SEED + 1)
    for _ in range(7):
        cx, cy = rng.uniform(500, 1050), rng.uniform(60, 520)
        for _ in range(4):
            canvas.fill([ellipse(cx + rng.uniform(-90, 90), cy + rng.uniform(-12, 12),
                                 rng.uniform(50, 120), rng.uniform(14, 28))], ICE, 0.35)


def draw_street_end(canvas):
    z = STREET_END_M
    haze = fog(z)
    tone = mix(STEEL_BLUE, HAZE, haze)
    face = lambda x0, x1, y0, y1: oriented([project(x0, y0, z), project(x1, y0, z),
                                             project(x1, y1, z), project(x0, y1, z)])
    canvas.fill([face(-BUILDING_LINE_M - 6, -1.0, 0, 14.0), face(-1.2, 6.0, 0, 19.0),
                 face(5.5, BUILDING_LINE_M + 8, 0, 12.0)], tone)
    window = mix(mix(DEEP_BLUE, CYAN, 0.3), HAZE, haze)
    for floor in range(5):
        for col in range(-4, 4):
            y0 = 4.0 + floor * FLOOR_M
            x0 = col * 1.7 + 0.4
            if (col >= -1 or y0 < 12.0) and y0 + 1.8 < (19.0 if col >= -1 else 14.0):
                canvas.fill([face(x0, x0 + 0.9, y0, y0 + 1.8)], window)


def draw_ground(canvas):
    far = STREET_END_M
    road = paving_paint(mix(NAVY, STEEL_BLUE, 0.45), mix(STEEL_BLUE, PALE_BLUE, 0.35), 0.0, 0.15, 0.22)
    canvas.fill([ground_quad(-ROAD_HALF_M - 0.01, ROAD_HALF_M + 0.01, 1.0, far)], road)
    slabs = paving_paint(mix(STEEL_BLUE, BRIGHT_BLUE, 0.35), mix(PALE_BLUE, ICE, 0.4), CURB_M, 0.55, 0.55)
    for side in (-1, 1):
        inner, outer = side * ROAD_HALF_M, side * BUILDING_LINE_M
        canvas.fill([ground_quad(min(inner, outer), max(inner, outer), 1.0, far, CURB_M)], slabs)
        curb_face = oriented([project(inner, 0.0, 1.0), project(inner, 0.0, far),
                              project(inner, CURB_M, far), project(inner, CURB_M, 1.0)])
        canvas.fill([curb_face], wall_paint(inner, mix(PALE_BLUE, STEEL_BLUE, 0.3), False))
        edge = ground_quad(inner, inner + side * 0.18, 1.0, far, CURB_M)
        canvas.fill([edge], paving_paint(mix(PALE_BLUE, ICE, 0.3), ICE, CURB_M, 0.18, 1.0))
    # Rain water along the gutters, catching the sky.
    rng = random.Random(SEED + 2)
    for _ in range(6):
        z = rng.uniform(6.0, 30.0)
        x = rng.choice((-1, 1)) * (ROAD_HALF_M - rng.uniform(0.1, 0.25))
        length, width = rng.uniform(0.5, 1.6), rng.uniform(0.06, 0.14)
        pts = [project(x + width * math.cos(t), 0.0, z + length * math.sin(t))
               for t in (math.tau * i / 28 for i in range(28))]
        canvas.fill([oriented(pts)], mix(PALE_BLUE, ICE, 0.5), 0.3)


def draw_cables(canvas):
    for z in (9.0, 17.0, 31.0):
        pts = []
        for i in range(41):
            t = i / 40
            x = -BUILDING_LINE_M + 2 * BUILDING_LINE_M * t
            pts.append(project(x, 8.0 - 0.6 * math.sin(math.pi * t), z))
        canvas.fill(stroke(pts, max(1.0, 0.03 * FOCAL_PX / z)), NAVY, 0.85)


def draw_lamp(canvas, x, z):
    """A street lamp on the right-hand pavement whose arm reaches over the road."""
    s = FOCAL_PX / z
    haze = fog(z)
    metal = mix(NAVY, HAZE, haze)
    edge = mix(mix(STEEL_BLUE, PALE_BLUE, 0.5), HAZE, haze)
    bx, by = project(x, CURB_M, z)
    top_y = project(x, 5.3, z)[1]
    # Arm: rises out of the pole and bends towards the road.
    arm = [project(x - 1.05 * t, 5.2 + 0.55 * math.sin(math.pi * 0.5 * t) - 0.25 * t * t, z)
           for t in (i / 16 for i in range(17))]
    lx, ly = arm[-1]
    lantern_y = ly + 0.12 * s
    canvas.fill([ellipse(lx, lantern_y + 0.35 * s, 2.2 * s, 2.2 * s)],
                radial_glow(lx, lantern_y + 0.35 * s, 2.2 * s, ICE, CYAN, 0.55 * (1 - haze * 0.5)))
    pool_x, pool_y = project(x - 1.05, CURB_M, z)
    canvas.fill([ellipse(pool_x, pool_y, 2.0 * s, 2.0 * s * EYE_M / z + 0.2 * s)],
                radial_glow(pool_x, pool_y, 2.0 * s, ICE, PALE_BLUE, 0.35))
    canvas.fill(stroke(arm, 0.07 * s), metal)
    canvas.fill([oriented([(bx - 0.075 * s, by), (bx + 0.075 * s, by),
                           (bx + 0.045 * s, top_y), (bx - 0.045 * s, top_y)])], metal)
    canvas.fill([rect(bx - 0.02 * s, top_y, bx + 0.005 * s, by - 0.9 * s)], edge, 0.6)
    canvas.fill([oriented([(bx - 0.16 * s, by), (bx + 0.16 * s, by), (bx + 0.1 * s, by - 0.9 * s),
                           (bx - 0.1 * s, by - 0.9 * s)])], metal)
    canvas.fill([rect(bx - 0.12 * s, by - 1.0 * s, bx + 0.12 * s, by - 0.88 * s)], edge)
    canvas.fill([ellipse(bx, top_y, 0.07 * s, 0.07 * s)], metal)
    # Lantern: cap, glowing glass, bottom finial.
    cap = [(lx - 0.3 * s, lantern_y + 0.12 * s), (lx + 0.3 * s, lantern_y + 0.12 * s),
           (lx + 0.08 * s, lantern_y - 0.06 * s), (lx - 0.08 * s, lantern_y - 0.06 * s)]
    glass = [(lx - 0.21 * s, lantern_y + 0.12 * s), (lx + 0.21 * s, lantern_y + 0.12 * s),
             (lx + 0.13 * s, lantern_y + 0.58 * s), (lx - 0.13 * s, lantern_y + 0.58 * s)]
    canvas.fill([oriented(glass)], mix(mix(ICE, CYAN, 0.2), HAZE, haze * 0.5))
    canvas.fill(stroke(glass, 0.035 * s, closed=True), metal)
    canvas.fill([oriented(cap)], metal)
    canvas.fill([ellipse(lx, lantern_y + 0.62 * s, 0.06 * s, 0.05 * s)], metal)
    canvas.fill([rect(lx - 0.015 * s, lantern_y - 0.12 * s, lx + 0.015 * s, lantern_y)], metal)


# A rubbish bag: where it stands (x, z), its width and height, the level it rests on (metres),
# its colours, and whether it is tied with a red drawstring.
BAG_STYLES = {
    "white": (mix(PALE_BLUE, STEEL_BLUE, 0.35), ICE, (1.0, 1.0, 1.0)),
    "blue": (MID_BLUE, BRIGHT_BLUE, CYAN),
    "navy": (DEEP_BLUE, STEEL_BLUE, PALE_BLUE),
    "pale": (STEEL_BLUE, PALE_BLUE, ICE),
}
PILE = [  # farthest first, stacked bags after the ones they rest on
    (-2.70, 5.9, 0.70, 0.80, 0.00, "white", False),
    (-2.05, 5.8, 0.66, 0.74, 0.00, "navy", False),
    (-1.45, 5.9, 0.62, 0.70, 0.00, "blue", False),
    (-2.40, 5.5, 0.64, 0.70, 0.62, "white", True),
    (-1.70, 5.4, 0.60, 0.64, 0.60, "pale", False),
    (-2.50, 5.0, 0.72, 0.82, 0.00, "blue", False),
    (-1.80, 5.0, 0.68, 0.78, 0.00, "white", False),
    (-1.00, 5.2, 0.58, 0.64, -CURB_M, "navy", False),
    (-2.10, 4.8, 0.62, 0.66, 0.62, "navy", False),
    (-2.05, 5.2, 0.60, 0.66, 1.20, "blue", False),
    (-0.75, 4.8, 0.50, 0.54, -CURB_M, "white", False),
    (-2.20, 4.4, 0.70, 0.74, 0.00, "pale", False),
    (-1.50, 4.35, 0.62, 0.70, 0.00, "navy", True),
]
FAR_PILES = [(-3.2, 19.0), (-3.6, 33.0), (3.3, 26.0), (-3.4, 52.0)]


def bag_paint(cx, cy, rx, ry, dark, light, shine, haze):
    def paint(x, y):
        nx, ny = (x - cx) / rx, (y - cy) / ry
        lit = clamp(0.55 + 0.45 * nx - 0.4 * ny)
        colour = mix(dark, light, lit * lit)
        gloss = math.exp(-((nx - 0.35) ** 2 + (ny + 0.3) ** 2) * 9.0)
        colour = mix(colour, shine, 0.7 * gloss)
        colour = mix(colour, NAVY, clamp(ny - 0.45) * 0.8)
        return mix(colour, HAZE, haze) + (1.0,)
    return paint


def draw_bag(canvas, rng, x, z, width, height, rest, style, red_tie):
    s = FOCAL_PX / z
    haze = fog(z)
    dark, light, shine = BAG_STYLES[style]
    cx, base = project(x, CURB_M + rest, z)
    rx, ry = width / 2 * s, height / 2 * s
    cy = base - ry
    p1, p2, p3 = (rng.uniform(0, math.tau) for _ in range(3))
    lean = rng.uniform(-0.12, 0.12)
    outline = []
    for i in range(72):
        t = math.tau * i / 72
        u = -math.cos(t)                     # -1 at the neck, +1 at the bottom
        waist = 1.0 - 0.38 * max(0.0, -u) ** 2.2
        wobble = 1.0 + 0.05 * math.sin(3 * t + p1) + 0.03 * math.sin(5 * t + p2) + 0.015 * math.sin(9 * t + p3)
        px = cx + rx * math.sin(t) * waist * wobble + lean * rx * (-u)
        py = min(cy + ry * u * wobble, base)
        outline.append((px, py))
    outline = oriented(outline)
    line = mix(NAVY, HAZE, haze)
    canvas.fill([ellipse(cx + 0.1 * rx, base, rx * 1.05, ry * 0.12)], NAVY, 0.35)
    canvas.fill([outline], bag_paint(cx, cy, rx, ry, dark, light, shine, haze))
    # Creases running down from the neck.
    neck_x, neck_y = cx + lean * rx, cy - ry * 0.92
    for k in range(3):
        dx = rng.uniform(-0.5, 0.5) * rx
        crease = [(neck_x + dx * t * 0.8 + rng.uniform(-0.02, 0.02) * rx,
                   neck_y + t * ry * rng.uniform(0.9, 1.3)) for t in (i / 6 for i in range(7))]
        canvas.fill(stroke(crease, max(1.0, 0.035 * rx)), mix(dark, NAVY, 0.5), 0.45)
    # Shine along the lit shoulder.
    a0 = rng.uniform(-70, -55)
    canvas.fill(stroke(arc(cx, cy + 0.05 * ry, rx * 0.72, ry * 0.75, a0, a0 + 40, 10), max(1.2, 0.07 * rx)),
                mix(shine, HAZE, haze), 0.75)
    canvas.fill(stroke(outline, max(1.0, 0.045 * rx), closed=True), line)
    # The knot and its two ears.
    tie = mix(PINK_RED if red_tie else light, HAZE, haze)
    kx, ky = neck_x, neck_y - 0.06 * ry
    for side in (-1, 1):
        ear = ellipse(kx + side * 0.16 * rx, ky - 0.12 * ry, 0.17 * rx, 0.075 * ry, side * 0.55)
        canvas.fill([ear], tie)
        canvas.fill(stroke(ear, max(1.0, 0.035 * rx), closed=True), line)
    knot = ellipse(kx, ky, 0.1 * rx, 0.085 * ry)
    canvas.fill([knot], mix(tie, NAVY, 0.25))
    canvas.fill(stroke(knot, max(1.0, 0.035 * rx), closed=True), line)


def draw_litter(canvas, rng):
    """A flattened box, a can and paper scraps beside the pile."""
    box = [project(-1.45, 0.0, 4.05), project(-0.75, 0.0, 3.85), project(-0.62, 0.0, 4.3),
           project(-1.32, 0.0, 4.5)]
    canvas.fill([oriented(box)], mix(PALE_BLUE, STEEL_BLUE, 0.2))
    canvas.fill(stroke(box, 1.6, closed=True), NAVY)
    canvas.fill(stroke([project(-1.4, 0.0, 4.15), project(-0.72, 0.0, 3.95)], 1.2), NAVY, 0.6)
    cx, cy = project(-0.35, 0.0, 3.75)
    can = ellipse(cx, cy, 13, 7, 0.3)
    canvas.fill([rect(cx - 13, cy - 22, cx + 13, cy)], BRIGHT_BLUE)
    canvas.fill([rect(cx - 6, cy - 22, cx + 1, cy)], CYAN, 0.7)
    canvas.fill([ellipse(cx, cy - 22, 13, 6)], PALE_BLUE)
    canvas.fill(stroke(rect(cx - 13, cy - 22, cx + 13, cy), 1.4, closed=True), NAVY)
    canvas.fill([can], BRIGHT_BLUE)
    for _ in range(6):
        px, py = project(rng.uniform(-3.2, -1.8), CURB_M, rng.uniform(6.2, 9.0))
        if py < 1000:
            pts = [(px + rng.uniform(-9, 9), py + rng.uniform(-4, 4)) for _ in range(5)]
            canvas.fill([oriented(pts)], ICE, 0.85)


def draw_vignette(canvas):
    width, height = ILLUSTRATION_SIZE
    cx = (VISIBLE_BAND[0] + VISIBLE_BAND[1]) / 2

    def paint(x, y):
        d = math.hypot((x - cx) / 800.0, (y - height * 0.45) / 700.0)
        return NAVY + (clamp(d - 0.55) * 0.45,)
    canvas.fill([rect(0, 0, width, height)], paint)


def draw_illustration():
    width, height = ILLUSTRATION_SIZE
    canvas = Canvas(width, height, ICE, 1.0)
    rng = random.Random(SEED)
    draw_sky(canvas)
    draw_street_end(canvas)
    draw_ground(canvas)
    buildings = []
    for side in (-1, 1):
        z = 1.0
        while z < STREET_END_M:
            z1 = min(z + rng.uniform(5.0, 9.0), STREET_END_M)
            buildings.append(Building(rng, side, z, z1))
            z = z1
    for building in sorted(buildings, key=lambda b: -b.z0):
        building.draw(canvas)
    draw_cables(canvas)
    for z in (76.0, 62.0, 48.0, 34.0, 20.0):
        draw_lamp(canvas, ROAD_HALF_M + 0.35, z)
    for x, z in FAR_PILES:
        for i in range(3):
            draw_bag(canvas, rng, x + 0.45 * (i - 1), z + 0.3 * (i % 2), 0.6, 0.7, 0.0,
                     ("white", "blue", "navy")[i], False)
    draw_lamp(canvas, ROAD_HALF_M + 0.35, 7.4)
    draw_litter(canvas, rng)
    for bag in PILE:
        draw_bag(canvas, rng, *bag)
    draw_vignette(canvas)
    return canvas


# ---------------------------------------------------------------------------------------------

def main():
    illustration = draw_illustration()
    write_png(ILLUSTRATION_FILE, illustration.width, illustration.height,
              illustration.rgb_bytes(GRAIN, SEED), 2)
    check_illustration(ILLUSTRATION_FILE)
    print(f"{ILLUSTRATION_FILE.name}: {ILLUSTRATION_FILE.stat().st_size} bytes")
    logo = draw_logo()
    write_png(LOGO_FILE, logo.width, logo.height, logo.rgba_bytes(), 6)
    opaque, transparent = check_logo(LOGO_FILE)
    print(f"{LOGO_FILE.name}: {LOGO_FILE.stat().st_size} bytes, "
          f"{opaque:.1%} opaque, {transparent:.1%} transparent")


if __name__ == "__main__":
    sys.exit(main())
