#!/usr/bin/env python3
"""Draws the application icon and writes it as a Windows .ico file.

The artwork is described below as a few shapes on a 16 x 16 design grid and
rendered at each size from that description, so the icon has no binary source
in the repository. Only the standard library is used, and the output depends on
nothing but this file: the same bytes come out on every run and every machine,
whatever the version of Python or of the zlib it was built with. That is why
the PNG is compressed by the small deflate encoder below and not by zlib, whose
output may change from one release to the next; zlib only checks the result.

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


# --- Deflate (RFC 1950 and 1951) ----------------------------------------------
#
# One block with Huffman codes made for it. Matches are found through hash
# chains over three-byte prefixes, the way zlib's best level does it, with one
# step of lazy matching: a match is put off when the next byte starts a longer
# one. On this icon it comes within a few bytes of zlib at level 9.

WINDOW = 32768
MIN_MATCH, MAX_MATCH = 3, 258
CHAIN_LIMIT = 4096  # candidates tried per position, as at zlib's best level; more gain nothing here

LENGTH_BASE = [3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 15, 17, 19, 23, 27, 31, 35, 43, 51, 59, 67, 83, 99, 115,
               131, 163, 195, 227, 258]
LENGTH_EXTRA = [0] * 8 + [1] * 4 + [2] * 4 + [3] * 4 + [4] * 4 + [5] * 4 + [0]
DIST_BASE = [1, 2, 3, 4, 5, 7, 9, 13, 17, 25, 33, 49, 65, 97, 129, 193, 257, 385, 513, 769, 1025, 1537,
             2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577]
DIST_EXTRA = [0, 0] + [i // 2 for i in range(28)]
# The order in which the block header lists the lengths of the code-length code.
CODE_LENGTH_ORDER = [16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15]
END_OF_BLOCK = 256


def length_code(n):
    """Index into LENGTH_BASE for a match length."""
    if n == MAX_MATCH:
        return len(LENGTH_BASE) - 1
    return max(i for i, base in enumerate(LENGTH_BASE[:-1]) if base <= n)


def distance_code(d):
    return max(i for i, base in enumerate(DIST_BASE) if base <= d)


def find_matches(data):
    """LZ77: a list of literal byte values and (length, distance) pairs."""
    n = len(data)
    head = {}  # three-byte prefix -> latest position
    prev = [-1] * n  # position -> earlier position with the same prefix

    def insert(i):
        if i + MIN_MATCH <= n:
            key = data[i:i + MIN_MATCH]
            prev[i] = head.get(key, -1)
            head[key] = i

    def longest(i):
        limit = min(MAX_MATCH, n - i)
        if limit < MIN_MATCH:
            return 0, 0
        best, best_distance = 0, 0
        j, tries = head.get(data[i:i + MIN_MATCH], -1), CHAIN_LIMIT
        while j >= 0 and i - j <= WINDOW and tries:
            # Only a candidate that also matches at the current best length can beat it.
            if data[j + best] == data[i + best]:
                k = 0
                while k < limit and data[j + k] == data[i + k]:
                    k += 1
                if k > best:
                    best, best_distance = k, i - j
                    if k == limit:
                        break
            j, tries = prev[j], tries - 1
        return (best, best_distance) if best >= MIN_MATCH else (0, 0)

    tokens = []
    i = 0
    while i < n:
        match = longest(i)
        insert(i)
        if match[0] and match[0] < MAX_MATCH:
            later = longest(i + 1)
            if later[0] > match[0]:
                tokens.append(data[i])
                i += 1
                insert(i)
                match = later
        if not match[0]:
            tokens.append(data[i])
            i += 1
            continue
        tokens.append(match)
        for k in range(i + 1, i + match[0]):
            insert(k)
        i += match[0]
    return tokens


def code_lengths(counts, limit):
    """Huffman code lengths of at most `limit` bits, by package-merge; equal weights go by symbol."""
    lengths = [0] * len(counts)
    leaves = sorted((count, symbol) for symbol, count in enumerate(counts) if count)
    if len(leaves) == 1:
        lengths[leaves[0][1]] = 1
    if len(leaves) < 2:
        return lengths
    singles = [(count, (symbol,)) for count, symbol in leaves]
    current = singles
    for _ in range(limit - 1):
        packages = [(current[k][0] + current[k + 1][0], current[k][1] + current[k + 1][1])
                    for k in range(0, len(current) - 1, 2)]
        # A stable merge: on equal weight a single symbol goes before a package.
        current = sorted(singles + packages, key=lambda item: item[0])
    for _, symbols in current[:2 * len(leaves) - 2]:
        for symbol in symbols:
            lengths[symbol] += 1
    return lengths


def canonical_codes(lengths):
    """The codes of RFC 1951 3.2.2, bit-reversed because deflate sends them from the top bit down."""
    codes, code = [0] * len(lengths), 0
    for bits in range(1, max(lengths) + 1):
        for symbol, n in enumerate(lengths):
            if n == bits:
                codes[symbol] = int(format(code, f"0{bits}b")[::-1], 2)
                code += 1
        code <<= 1
    return codes


class BitWriter:
    """Packs values into bytes from the lowest bit up, as deflate does."""

    def __init__(self):
        self.out, self.acc, self.count = bytearray(), 0, 0

    def put(self, value, bits):
        self.acc |= value << self.count
        self.count += bits
        while self.count >= 8:
            self.out.append(self.acc & 0xFF)
            self.acc >>= 8
            self.count -= 8

    def finish(self):
        if self.count:
            self.out.append(self.acc)
        return bytes(self.out)


def run_length_coded(lengths):
    """The code lengths as (symbol, extra value, extra bits) of the code-length alphabet."""
    out, i = [], 0
    while i < len(lengths):
        value, run = lengths[i], 1
        while i + run < len(lengths) and lengths[i + run] == value:
            run += 1
        if value == 0 and run >= 11:
            run = min(run, 138)
            out.append((18, run - 11, 7))
        elif value == 0 and run >= 3:
            out.append((17, run - 3, 3))
        elif run >= 4:
            run = 1 + min(run - 1, 6)
            out += [(value, 0, 0), (16, run - 4, 2)]
        else:
            run = 1
            out.append((value, 0, 0))
        i += run
    return out


def deflate(data):
    tokens = find_matches(data)
    literal_counts, distance_counts = [0] * 286, [0] * 30
    for token in tokens:
        if isinstance(token, int):
            literal_counts[token] += 1
        else:
            literal_counts[257 + length_code(token[0])] += 1
            distance_counts[distance_code(token[1])] += 1
    literal_counts[END_OF_BLOCK] += 1
    # Give the distance code two symbols at least, so that it is a complete code
    # that every inflater takes.
    for symbol in (0, 1):
        if sum(1 for c in distance_counts if c) < 2 and not distance_counts[symbol]:
            distance_counts[symbol] = 1
    literal_lengths = code_lengths(literal_counts, 15)
    distance_lengths = code_lengths(distance_counts, 15)
    hlit = 1 + max(s for s, n in enumerate(literal_lengths) if n)
    hdist = 1 + max(s for s, n in enumerate(distance_lengths) if n)
    header = run_length_coded(literal_lengths[:hlit] + distance_lengths[:hdist])
    header_counts = [0] * 19
    for symbol, _, _ in header:
        header_counts[symbol] += 1
    header_lengths = code_lengths(header_counts, 7)
    hclen = max(4, 1 + max(k for k, s in enumerate(CODE_LENGTH_ORDER) if header_lengths[s]))

    out = BitWriter()
    out.put(1, 1)  # the last block
    out.put(2, 2)  # with codes of its own
    out.put(hlit - 257, 5)
    out.put(hdist - 1, 5)
    out.put(hclen - 4, 4)
    for symbol in CODE_LENGTH_ORDER[:hclen]:
        out.put(header_lengths[symbol], 3)
    header_codes = canonical_codes(header_lengths)
    for symbol, extra, bits in header:
        out.put(header_codes[symbol], header_lengths[symbol])
        out.put(extra, bits)
    literal_codes, distance_codes = canonical_codes(literal_lengths), canonical_codes(distance_lengths)
    for token in tokens:
        if isinstance(token, int):
            out.put(literal_codes[token], literal_lengths[token])
            continue
        n, d = token
        code = length_code(n)
        out.put(literal_codes[257 + code], literal_lengths[257 + code])
        out.put(n - LENGTH_BASE[code], LENGTH_EXTRA[code])
        code = distance_code(d)
        out.put(distance_codes[code], distance_lengths[code])
        out.put(d - DIST_BASE[code], DIST_EXTRA[code])
    out.put(literal_codes[END_OF_BLOCK], literal_lengths[END_OF_BLOCK])
    return out.finish()


def zlib_stream(data):
    """A zlib stream around the deflate data; the checksum is a fixed function, so zlib may compute it."""
    stream = b"\x78\xda" + deflate(data) + struct.pack(">I", zlib.adler32(data))
    # A faulty encoder must not go unnoticed into the exe: inflate and compare.
    if zlib.decompress(stream) != data:
        raise AssertionError("the deflate encoder produced a stream that does not inflate to its input")
    return stream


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
