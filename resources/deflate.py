"""A deflate encoder (RFC 1951) whose output depends on nothing but this file.

zlib's output may change from one release to the next, and another build of it
(zlib-ng, say) compresses differently; the icon's PNG and the dist zip must
come out the same everywhere, so they are compressed here. zlib only checks the
result: what is made here is inflated again and compared before it is used.
"""

import struct
import zlib

# One block with Huffman codes made for it. Matches are found through hash
# chains over three-byte prefixes, the way zlib's best level does it, with one
# step of lazy matching: a match is put off when the next byte starts a longer
# one. On the icon's PNG it comes within a few bytes of zlib at level 9, on the
# exe within 2 %.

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


def _deflate(data):
    tokens = find_matches(data)
    literal_counts, distance_counts = [0] * 286, [0] * 30
    for token in tokens:
        if isinstance(token, int):
            literal_counts[token] += 1
        else:
            literal_counts[257 + length_code(token[0])] += 1
            distance_counts[distance_code(token[1])] += 1
    literal_counts[END_OF_BLOCK] += 1
    # Empty input would leave a code of one symbol, which inflaters refuse.
    literal_counts[0] = max(literal_counts[0], 1)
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


def deflate(data):
    """The raw deflate stream, as a zip entry holds it."""
    stream = _deflate(data)
    # A faulty encoder must not go unnoticed into what is shipped: inflate and compare.
    if zlib.decompress(stream, -15) != data:
        raise AssertionError("the deflate encoder produced a stream that does not inflate to its input")
    return stream


def zlib_stream(data):
    """A zlib stream (RFC 1950), as a PNG holds it; the checksum is a fixed function, so zlib may compute it."""
    return b"\x78\xda" + deflate(data) + struct.pack(">I", zlib.adler32(data))
