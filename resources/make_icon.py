#!/usr/bin/env python3
"""Draws the application icon and writes it as a Windows .ico file.

The artwork is described below as a few shapes on a 16 x 16 design grid and
rendered at each size from that description, so the icon has no binary source
in the repository. Only the standard library is used. The output depends on
this file and on the zlib that compresses the PNG: the same bytes come out on
every run, and on every machine with the same zlib. BUILDINFO names that zlib
(zlib1g), beside the compilers that shape the exe anyway.

Usage: make_icon.py OUTPUT.ico
"""

import math
import struct
import sys
import zlib

# --- The artwork ------------------------------------------------------------
#
# A blue rounded square with a light prompt on it: a chevron and an underscore
# cursor, the mark of a command line. Sizes of 32 px and more also get a small
# arrow at the top right, for the command line being passed on; at 16 and 24 px
# it would only blur the prompt, so it is left out there.
#
# Coordinates are design units on a 16 x 16 grid (one unit is one pixel at
# 16 px). Edges sit on whole units so that they fall on pixel boundaries at
# 16, 32, 48, 64 and 256 px; at 24 px the straight edges of the square and the
# cursor are moved to the nearest pixel boundary, or they would turn into
# half-transparent seams.

GRID = 16.0

FRAME = (1.0, 1.0, 15.0, 15.0)  # left, top, right, bottom
FRAME_RADIUS = 3.0
FRAME_EDGE = (0x12, 0x3F, 0x86)  # a darker rim keeps the square apart from light backgrounds
FILL_TOP = (0x4C, 0x93, 0xE6)
FILL_BOTTOM = (0x1D, 0x5C, 0xBF)
INK = (0xFF, 0xFF, 0xFF)
ARROW_INK = (0xFF, 0xD5, 0x4F)

CHEVRON = [(4.5, 5.0), (7.5, 8.0), (4.5, 11.0)]
CHEVRON_WIDTH = 2.0
CURSOR = (8.5, 10.0, 12.0, 12.0)  # left, top, right, bottom

ARROW_MIN_SIZE = 32
ARROW_SHAFT = ((8.5, 5.0), (11.0, 5.0))
ARROW_SHAFT_WIDTH = 1.0
ARROW_HEAD = [(10.5, 3.0), (13.0, 5.0), (10.5, 7.0)]

# The images, in the order the .ico lists them: (size, kind).
IMAGES = [
    (64, "dib8"), (48, "dib8"), (32, "dib8"), (24, "dib8"), (16, "dib8"),
    (256, "png"),
    (64, "dib32"), (48, "dib32"), (32, "dib32"), (24, "dib32"), (16, "dib32"),
]

# --- Geometry: signed distances, negative inside ------------------------------


def length(x, y):
    """math.hypot's algorithm differs between Python versions; a square root is correctly rounded in all."""
    return math.sqrt(x * x + y * y)


def sd_rounded_box(px, py, box, radius):
    left, top, right, bottom = box
    cx, cy = (left + right) / 2.0, (top + bottom) / 2.0
    hx, hy = (right - left) / 2.0 - radius, (bottom - top) / 2.0 - radius
    qx, qy = abs(px - cx) - hx, abs(py - cy) - hy
    outside = length(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - radius


def sd_segment(px, py, a, b, width):
    ax, ay = a
    bx, by = b
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = min(max(t, 0.0), 1.0)
    return length(px - (ax + t * dx), py - (ay + t * dy)) - width / 2.0


def sd_polyline(px, py, points, width):
    return min(sd_segment(px, py, points[i], points[i + 1], width) for i in range(len(points) - 1))


def sd_polygon(px, py, points):
    best = float("inf")
    inside = False
    n = len(points)
    for i in range(n):
        ax, ay = points[i]
        bx, by = points[(i + 1) % n]
        best = min(best, sd_segment(px, py, (ax, ay), (bx, by), 0.0))
        if (ay > py) != (by > py) and px < (bx - ax) * (py - ay) / (by - ay) + ax:
            inside = not inside
    return -best if inside else best


def snapped(box):
    """A box moved onto whole pixels; floor(v + 0.5), not round(), so that halves always go up."""
    return tuple(float(math.floor(v + 0.5)) for v in box)


def scaled(value, scale):
    if isinstance(value, tuple):
        return tuple(scaled(v, scale) for v in value)
    if isinstance(value, list):
        return [scaled(v, scale) for v in value]
    return value * scale


# --- Rendering ---------------------------------------------------------------


def coverage(distance):
    """Area of a pixel covered by a shape whose edge lies `distance` px from its centre."""
    return min(max(0.5 - distance, 0.0), 1.0)


def lerp_colour(c0, c1, t):
    return tuple(a + (b - a) * t for a, b in zip(c0, c1))


def render(size):
    """Returns the image as rows of straight (not premultiplied) RGBA tuples of ints."""
    s = size / GRID
    frame = snapped(scaled(FRAME, s))
    radius = FRAME_RADIUS * s
    # One pixel of rim at the small sizes, growing gently above them.
    rim = max(1.0, size / 32.0)
    inner = (frame[0] + rim, frame[1] + rim, frame[2] - rim, frame[3] - rim)
    chevron = scaled(CHEVRON, s)
    cursor = snapped(scaled(CURSOR, s))
    shaft = scaled(ARROW_SHAFT, s)
    head = scaled(ARROW_HEAD, s)
    with_arrow = size >= ARROW_MIN_SIZE
    # A stroke thinner than a pixel and a half turns grey; keep the prompt crisp.
    chevron_width = max(CHEVRON_WIDTH * s, 1.5)

    rows = []
    for y in range(size):
        row = []
        py = y + 0.5
        fill = lerp_colour(FILL_TOP, FILL_BOTTOM, (py - inner[1]) / (inner[3] - inner[1]))
        for x in range(size):
            px = x + 0.5
            layers = [
                (FRAME_EDGE, coverage(sd_rounded_box(px, py, frame, radius))),
                (fill, coverage(sd_rounded_box(px, py, inner, radius - rim))),
                (INK, coverage(sd_polyline(px, py, chevron, chevron_width))),
                (INK, coverage(sd_rounded_box(px, py, cursor, 0.0))),
            ]
            if with_arrow:
                layers.append((ARROW_INK, coverage(min(
                    sd_segment(px, py, shaft[0], shaft[1], ARROW_SHAFT_WIDTH * s),
                    sd_polygon(px, py, head)))))
            # Source-over compositing in premultiplied form.
            r = g = b = a = 0.0
            for colour, alpha in layers:
                if alpha <= 0.0:
                    continue
                keep = 1.0 - alpha
                r = colour[0] * alpha + r * keep
                g = colour[1] * alpha + g * keep
                b = colour[2] * alpha + b * keep
                a = alpha + a * keep
            if a <= 0.0:
                row.append((0, 0, 0, 0))
            else:
                row.append((round(r / a), round(g / a), round(b / a), round(a * 255.0)))
        rows.append(row)
    return rows


# --- Palette for the 8-bit images --------------------------------------------

OPAQUE_FROM = 128  # 8-bit images have a one-bit mask: alpha at or above this is drawn


def median_cut(colours, limit):
    """Reduces {rgb: count} to at most `limit` colours; deterministic."""
    boxes = [sorted(colours.items())]
    while len(boxes) < limit:
        best, best_key = None, None
        for i, box in enumerate(boxes):
            if len(box) < 2:
                continue
            spread = max(max(c[0][k] for c in box) - min(c[0][k] for c in box) for k in range(3))
            key = (spread * sum(c[1] for c in box), -i)
            if best_key is None or key > best_key:
                best, best_key = i, key
        if best is None:
            break
        box = boxes.pop(best)
        ranges = [max(c[0][k] for c in box) - min(c[0][k] for c in box) for k in range(3)]
        axis = ranges.index(max(ranges))
        box.sort(key=lambda c: (c[0][axis], c[0]))
        total = sum(c[1] for c in box)
        half, run, cut = total / 2.0, 0, 1
        for i, c in enumerate(box[:-1]):
            run += c[1]
            cut = i + 1
            if run >= half:
                break
        boxes[best:best] = [box[:cut], box[cut:]]
    palette = []
    for box in boxes:
        total = sum(c[1] for c in box)
        palette.append(tuple(round(sum(c[0][k] * c[1] for c in box) / total) for k in range(3)))
    return palette


def palettise(rows):
    """Returns (palette of 256 rgb, rows of indices, rows of transparent flags)."""
    counts = {}
    for row in rows:
        for r, g, b, a in row:
            if a >= OPAQUE_FROM:
                counts[(r, g, b)] = counts.get((r, g, b), 0) + 1
    # Index 0 stays black: masked-out pixels must be black so that the XOR image leaves the screen alone.
    if len(counts) <= 255:
        colours = sorted(counts)
    else:
        colours = median_cut(counts, 255)
    palette = [(0, 0, 0)] + colours
    palette += [(0, 0, 0)] * (256 - len(palette))
    lookup = {}
    indices, masks = [], []
    for row in rows:
        irow, mrow = [], []
        for r, g, b, a in row:
            if a < OPAQUE_FROM:
                irow.append(0)
                mrow.append(True)
                continue
            key = (r, g, b)
            if key not in lookup:
                lookup[key] = 1 + min(range(len(colours)), key=lambda i: (
                    sum((key[k] - colours[i][k]) ** 2 for k in range(3)), i))
            irow.append(lookup[key])
            mrow.append(False)
        indices.append(irow)
        masks.append(mrow)
    return palette, indices, masks


# --- Encoders ------------------------------------------------------------------


def padded(row_bytes):
    return row_bytes + b"\0" * (-len(row_bytes) % 4)


def and_mask(masks):
    out = bytearray()
    for row in reversed(masks):  # DIB rows run bottom-up
        bits = bytearray((len(row) + 7) // 8)
        for x, transparent in enumerate(row):
            if transparent:
                bits[x // 8] |= 0x80 >> (x % 8)
        out += padded(bytes(bits))
    return bytes(out)


def dib_header(size, bit_count, image_bytes, colours_used):
    # The height counts the colour image and the mask stacked, as icons require.
    return struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bit_count, 0, image_bytes, 0, 0,
                       colours_used, 0)


def encode_dib8(rows):
    size = len(rows)
    palette, indices, masks = palettise(rows)
    xor = b"".join(padded(bytes(row)) for row in reversed(indices))
    mask = and_mask(masks)
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    return dib_header(size, 8, len(xor) + len(mask), 0) + table + xor + mask


def encode_dib32(rows):
    size = len(rows)
    xor = b"".join(b"".join(struct.pack("<BBBB", b, g, r, a) for r, g, b, a in row)
                   for row in reversed(rows))
    mask = and_mask([[a == 0 for _, _, _, a in row] for row in rows])
    return dib_header(size, 32, len(xor) + len(mask), 0) + xor + mask


def zlib_stream(data):
    """The PNG's image data as one zlib stream, every setting spelled out: zlib's
    defaults could move between releases, and these bytes go into the exe."""
    compressor = zlib.compressobj(level=9, method=zlib.DEFLATED, wbits=15, memLevel=8,
                                  strategy=zlib.Z_DEFAULT_STRATEGY)
    return compressor.compress(data) + compressor.flush(zlib.Z_FINISH)


def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def encode_png(rows):
    size = len(rows)
    # Filter type 0 (none) on every row. Sub, Up, Average, Paeth and the usual
    # per-row choice by the smallest sum all came out larger on this artwork:
    # its flat fills repeat within a row, and the slanted strokes defeat Up.
    raw = b"".join(b"\0" + bytes(v for pixel in row for v in pixel) for row in rows)
    ihdr = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA, no interlace
    return (b"\x89PNG\r\n\x1a\n" + png_chunk(b"IHDR", ihdr)
            + png_chunk(b"IDAT", zlib_stream(raw)) + png_chunk(b"IEND", b""))


ENCODERS = {"dib8": (encode_dib8, 8), "dib32": (encode_dib32, 32), "png": (encode_png, 32)}


def build_ico():
    rendered = {}
    payloads = []
    for size, kind in IMAGES:
        if size not in rendered:
            rendered[size] = render(size)
        encode, bits = ENCODERS[kind]
        payloads.append((size, bits, encode(rendered[size])))
    header = struct.pack("<HHH", 0, 1, len(payloads))
    offset = len(header) + 16 * len(payloads)
    entries, data = b"", b""
    for size, bits, payload in payloads:
        # Width and height 0 stand for 256; the colour count is 0 from 8 bits up.
        dim = 0 if size >= 256 else size
        entries += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, bits, len(payload), offset + len(data))
        data += payload
    return header + entries + data


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: make_icon.py OUTPUT.ico\n")
        return 2
    ico = build_ico()
    with open(argv[1], "wb") as out:
        out.write(ico)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
