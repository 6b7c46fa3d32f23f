#!/usr/bin/env python3
"""What scripts/repro_check.py tells of a build: whether its exe holds its
build's path."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

scripts = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts")
sys.path.insert(0, scripts)
import repro_check  # noqa: E402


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
