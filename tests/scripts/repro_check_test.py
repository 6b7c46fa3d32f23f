#!/usr/bin/env python3
"""What scripts/repro_check.py tells of two builds: the zip entries that
differ, and whether an exe holds its build's path."""
import io
import os
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

scripts = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts")
sys.path.insert(0, scripts)
import repro_check  # noqa: E402

STAMP = (2025, 1, 1, 0, 0, 0)


def zip_of(*entries):
    """An in-memory zip of (name, data, date_time, mode) entries."""
    buffer = io.BytesIO()
    with zipfile.ZipFile(buffer, "w") as z:
        for name, data, date_time, mode in entries:
            info = zipfile.ZipInfo(name, date_time=date_time)
            info.external_attr = mode << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            z.writestr(info, data)
    buffer.seek(0)
    return zipfile.ZipFile(buffer)


class ZipDifferences(unittest.TestCase):
    def test_names_each_entry_that_differs_and_only_those(self):
        base = ("a", b"same", STAMP, 0o100644)
        cases = [
            ("identical", [base], [base], []),
            ("other bytes", [base], [("a", b"else", STAMP, 0o100644)], ["a: crc "]),
            ("other time", [base], [("a", b"same", (2025, 1, 1, 0, 0, 2), 0o100644)], ["a: crc "]),
            ("other attributes", [base], [("a", b"same", STAMP, 0o100755)], ["a: crc "]),
            ("only in the first", [base, ("b", b"", STAMP, 0o100644)], [base], ["b: only in the first zip"]),
            ("only in the second", [base], [base, ("b", b"", STAMP, 0o100644)], ["b: only in the second zip"]),
            ("sorted by name", [("z", b"1", STAMP, 0o100644), ("m", b"1", STAMP, 0o100644)],
             [("m", b"2", STAMP, 0o100644), ("z", b"2", STAMP, 0o100644)], ["m: crc ", "z: crc "]),
        ]
        for name, first, second, starts in cases:
            with self.subTest(name):
                lines = repro_check.zip_differences(zip_of(*first), zip_of(*second))
                self.assertEqual(len(lines), len(starts), lines)
                for line, start in zip(lines, starts):
                    self.assertTrue(line.startswith(start), line)

    def test_shows_both_values_of_each_field(self):
        first = zip_of(("a", b"one", STAMP, 0o100644))
        second = zip_of(("a", b"other", (2024, 2, 3, 4, 5, 6), 0o100755))
        (line,) = repro_check.zip_differences(first, second)
        x, y = first.getinfo("a"), second.getinfo("a")
        self.assertEqual(line, f"a: crc {x.CRC:08x}/{y.CRC:08x}, packed {x.compress_size}/{y.compress_size}, "
                               "time (2025, 1, 1, 0, 0, 0)/(2024, 2, 3, 4, 5, 6), "
                               f"attributes {0o100644 << 16:o}/{0o100755 << 16:o}")


class BuildPath(unittest.TestCase):
    PATH = "/tmp/varnel-repro.Ab12/a"

    def test_finds_the_path_as_8_bit_or_as_utf16_text(self):
        path = self.PATH
        cases = [
            ("absent", b"MZ\0\0 nothing here", []),
            ("8-bit", b"MZ\0" + path.encode() + b"\0", ["utf-8"]),
            ("UTF-16", b"MZ\0" + path.encode("utf-16-le") + b"\0\0", ["utf-16-le"]),
            ("both", path.encode() + path.encode("utf-16-le"), ["utf-8", "utf-16-le"]),
            ("only a part of it", path[:-1].encode() + path[:-1].encode("utf-16-le"), []),
        ]
        for name, data, found in cases:
            with self.subTest(name):
                self.assertEqual(repro_check.encodings_holding(data, self.PATH), found)

    def test_the_check_fails_only_when_the_exe_holds_it(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder)
        exe = os.path.join(folder, "Varnel.exe")
        for name, data, status in [("clean", b"MZ\0", 0), ("holding it", b"MZ\0" + self.PATH.encode(), 1)]:
            with self.subTest(name):
                with open(exe, "wb") as f:
                    f.write(data)
                run = subprocess.run([sys.executable, "-B", os.path.join(scripts, "repro_check.py"),
                                      "holds-path", exe, self.PATH], capture_output=True, text=True)
                self.assertEqual(run.returncode, status, run.stderr)


if __name__ == "__main__":
    unittest.main()
