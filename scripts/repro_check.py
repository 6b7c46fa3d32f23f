"""What scripts/repro-check.sh asks of a build beyond the comparison that
cmp makes and diffoscope explains.

    repro_check.py holds-path EXE PATH
        fails when EXE holds PATH as 8-bit or as UTF-16 text
"""

import sys


def encodings_holding(data, text):
    """The encodings, of those a path can take in an exe, in which data holds text."""
    return [enc for enc in ("utf-8", "utf-16-le") if text.encode(enc) in data]


def main(argv):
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
