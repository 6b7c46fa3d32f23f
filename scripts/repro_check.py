"""What scripts/repro-check.sh asks of two builds beyond cmp.

    repro_check.py zip-diff FIRST.zip SECOND.zip
        prints each entry that differs between the two zips, or that only one holds
    repro_check.py holds-path EXE PATH
        fails when EXE holds PATH as 8-bit or as UTF-16 text
"""

import sys
import zipfile

# What a zip entry carries that a build could change.
FIELDS = ("CRC", "compress_size", "date_time", "external_attr")


def zip_differences(first, second):
    """Lines naming each entry that differs, for two zipfile.ZipFile."""
    ia = {i.filename: i for i in first.infolist()}
    ib = {i.filename: i for i in second.infolist()}
    lines = []
    for name in sorted(set(ia) | set(ib)):
        x, y = ia.get(name), ib.get(name)
        if x is None or y is None:
            lines.append(f"{name}: only in the {'second' if x is None else 'first'} zip")
        elif tuple(getattr(x, f) for f in FIELDS) != tuple(getattr(y, f) for f in FIELDS):
            lines.append(
                f"{name}: crc {x.CRC:08x}/{y.CRC:08x}, packed {x.compress_size}/{y.compress_size}, "
                f"time {x.date_time}/{y.date_time}, attributes {x.external_attr:o}/{y.external_attr:o}")
    return lines


def encodings_holding(data, text):
    """The encodings, of those a path can take in an exe, in which data holds text."""
    return [enc for enc in ("utf-8", "utf-16-le") if text.encode(enc) in data]


def main(argv):
    if len(argv) == 4 and argv[1] == "zip-diff":
        with zipfile.ZipFile(argv[2]) as a, zipfile.ZipFile(argv[3]) as b:
            for line in zip_differences(a, b):
                print(f"    {line}")
        return 0
    if len(argv) == 4 and argv[1] == "holds-path":
        with open(argv[2], "rb") as f:
            found = encodings_holding(f.read(), argv[3])
        if found:
            print(f"repro-check: {argv[2]} holds its build path ({', '.join(found)})", file=sys.stderr)
            return 1
        return 0
    print(__doc__.strip(), file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
