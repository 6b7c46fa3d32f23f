#!/usr/bin/env python3
"""What scripts/dist.py decides about the zip for users: its name, what it
holds and in which bytes, its timestamps, and the files beside it."""
import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import time
import unittest
import zipfile
import zlib
from unittest import mock

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import dist  # noqa: E402

# Compressible text on which zlib's levels give different sizes.
TEXT = b"".join(b"line %d of the fixture, %s\n" % (i, b"x" * (i % 17)) for i in range(400))
# Bytes that deflating only makes longer.
NOISE = b"".join(hashlib.sha256(b"%d" % i).digest() for i in range(64))


class Version(unittest.TestCase):
    def test_takes_the_version_text_from_its_own_line(self):
        cases = [
            ("alone", '#define VARNEL_VERSION_TEXT "1.2.3.4"\n', "1.2.3.4"),
            ("after other lines", '#pragma once\n#define VARNEL_VERSION 1,0\n'
             '#define  VARNEL_VERSION_TEXT\t"2.0"\n', "2.0"),
            ("a longer name first", '#define VARNEL_VERSION_TEXT_OLD "9.9"\n'
             '#define VARNEL_VERSION_TEXT "3.1"\n', "3.1"),
        ]
        for name, text, version in cases:
            with self.subTest(name):
                self.assertEqual(dist.version_of(text), version)

    def test_refuses_a_header_without_one(self):
        cases = [
            ("none", "#pragma once\n"),
            ("commented out", '// #define VARNEL_VERSION_TEXT "1.0"\n'),
            ("not a version", '#define VARNEL_VERSION_TEXT "1.0-beta"\n'),
            ("not quoted", "#define VARNEL_VERSION_TEXT 1.0\n"),
        ]
        for name, text in cases:
            with self.subTest(name), self.assertRaises(dist.DistError):
                dist.version_of(text)


class Readme(unittest.TestCase):
    def test_images_are_those_shown_from_docs_once_each_sorted(self):
        readme = ("![b](docs/b.png) text ![a picture](docs/a.png)\n"
                  "![again](docs/b.png) ![titled](docs/c.png \"title\")\n"
                  "[a link, not an image](docs/link.png) ![remote](https://example.org/x.png)\n"
                  "![outside](other/d.png)\n")
        self.assertEqual(dist.images_shown(readme), ["docs/a.png", "docs/b.png", "docs/c.png"])

    def test_lines_end_in_crlf_once_each(self):
        cases = [
            ("line feeds", "a\nb\n", b"a\r\nb\r\n"),
            ("already crlf", "a\r\nb\r\n", b"a\r\nb\r\n"),
            ("mixed", "a\r\nb\nc", b"a\r\nb\r\nc"),
            ("beyond ASCII, as UTF-8", "\u00e9\n", b"\xc3\xa9\r\n"),
        ]
        for name, text, data in cases:
            with self.subTest(name):
                self.assertEqual(dist.with_crlf(text), data)


class Stamp(unittest.TestCase):
    def setUp(self):
        # Far from UTC, so that a local time would show.
        self.tz = os.environ.get("TZ")
        os.environ["TZ"] = "Pacific/Kiritimati"
        time.tzset()

    def tearDown(self):
        if self.tz is None:
            os.environ.pop("TZ", None)
        else:
            os.environ["TZ"] = self.tz
        time.tzset()

    def test_the_epoch_in_utc_in_two_second_steps_from_1980(self):
        cases = [
            ("unset", None, (2025, 1, 1, 0, 0, 0)),
            ("empty", "", (2025, 1, 1, 0, 0, 0)),
            ("odd second, down to the step", "1700000001", (2023, 11, 14, 22, 13, 20)),
            ("even second", "1700000000", (2023, 11, 14, 22, 13, 20)),
            ("before 1980", "100", (1980, 1, 1, 0, 0, 0)),
        ]
        for name, epoch, stamp in cases:
            with self.subTest(name):
                self.assertEqual(dist.stamp_of(epoch), stamp)


class Entries(unittest.TestCase):
    def test_each_entry_a_plain_unix_file_deflated_only_when_it_pays(self):
        cases = [
            ("compressible", TEXT, zipfile.ZIP_DEFLATED),
            ("incompressible", NOISE, zipfile.ZIP_STORED),
            ("empty", b"", zipfile.ZIP_STORED),
        ]
        stamp = (2001, 2, 3, 4, 5, 6)
        for name, data, method in cases:
            with self.subTest(name):
                info = dist.entry_info("e", data, stamp)
                self.assertEqual(info.compress_type, method)
                self.assertEqual(info.create_system, 3)
                self.assertEqual(info.external_attr, 0o100644 << 16)
                self.assertEqual(info.date_time, stamp)


class Zip(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir)
        self.entries = {"b.txt": TEXT, "a/noise.bin": NOISE, "c": b""}

    def test_same_entries_give_same_bytes_sorted_at_level_9(self):
        first, second = os.path.join(self.dir, "1.zip"), os.path.join(self.dir, "2.zip")
        dist.write_zip(first, self.entries, dist.DEFAULT_STAMP)
        dist.write_zip(second, dict(reversed(list(self.entries.items()))), dist.DEFAULT_STAMP)
        with open(first, "rb") as f1, open(second, "rb") as f2:
            self.assertEqual(f1.read(), f2.read())
        with zipfile.ZipFile(first) as z:
            infos = z.infolist()
            self.assertEqual([i.filename for i in infos], ["a/noise.bin", "b.txt", "c"])
            for info in infos:
                self.assertEqual(info.extra, b"")
                self.assertEqual(z.read(info), self.entries[info.filename])
            text = z.getinfo("b.txt")
            compressor = zlib.compressobj(9, zlib.DEFLATED, -15)
            self.assertEqual(text.compress_size, len(compressor.compress(TEXT) + compressor.flush()))
        self.assertNotEqual(len(zlib.compress(TEXT, 6)), len(zlib.compress(TEXT, 9)),
                            "the fixture does not tell the levels apart")

    def test_lists_size_time_and_name(self):
        listing = dist.write_zip(os.path.join(self.dir, "z.zip"), {"c": b"12345"}, (2024, 5, 6, 7, 8, 10))
        self.assertEqual(listing, ["         5  2024-05-06 07:08  c"])

    def test_a_zip_that_does_not_read_back_never_takes_the_name(self):
        path = os.path.join(self.dir, "z.zip")
        with mock.patch.object(dist, "check_zip", side_effect=dist.DistError("planted")):
            with self.assertRaises(dist.DistError):
                dist.write_zip(path, self.entries, dist.DEFAULT_STAMP)
        self.assertFalse(os.path.exists(path))

    def test_read_back_refuses_a_zip_that_differs_from_its_entries(self):
        path = os.path.join(self.dir, "z.zip")
        dist.write_zip(path, self.entries, dist.DEFAULT_STAMP)
        with open(path, "rb") as f:
            good = f.read()
        at = good.index(NOISE[:16])  # stored, so its bytes are in the file as they are
        damaged = good[:at] + bytes([good[at] ^ 1]) + good[at + 1:]
        cases = [
            ("an entry's bytes damaged", damaged, self.entries),
            ("an entry's bytes other than written", good, dict(self.entries, c=b"other")),
            ("an entry missing", good, dict(self.entries, d=b"")),
            ("an entry too many", good, {k: v for k, v in self.entries.items() if k != "c"}),
        ]
        for name, data, entries in cases:
            with self.subTest(name):
                with open(path, "wb") as f:
                    f.write(data)
                with self.assertRaises(dist.DistError):
                    dist.check_zip(path, entries)
        with open(path, "wb") as f:
            f.write(good)
        self.assertEqual(len(dist.check_zip(path, self.entries)), 3)


class Sums(unittest.TestCase):
    def test_sha256sum_text_mode_sorted_by_name(self):
        sums = dist.sha256sums({"b": b"", "a": b"x"})
        self.assertEqual(sums, (f"{hashlib.sha256(b'x').hexdigest()}  a\n"
                                f"{hashlib.sha256(b'').hexdigest()}  b\n").encode("ascii"))


class Make(unittest.TestCase):
    """The whole of it on a small tree, BUILDINFO's description aside."""

    def setUp(self):
        describe = mock.patch.object(dist.buildinfo, "describe", return_value="build info\n")
        self.describe = describe.start()
        self.addCleanup(describe.stop)
        self.make_tree()

    def make_tree(self):
        self.dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.dir)
        self.root, self.build = os.path.join(self.dir, "src"), os.path.join(self.dir, "build")
        os.makedirs(os.path.join(self.root, "resources"))
        os.makedirs(os.path.join(self.root, "docs"))
        os.makedirs(self.build)
        self.write(self.root, "resources/version.h", b'#define VARNEL_VERSION_TEXT "4.5.6.7"\n')
        self.write(self.root, "README.md", b"# Title\n![shot](docs/shot.png)\n")
        self.write(self.root, "docs/shot.png", NOISE)
        self.write(self.root, "docs/unshown.png", NOISE)
        self.write(self.build, "Varnel.exe", TEXT)

    @staticmethod
    def write(folder, name, data):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)

    def test_the_zip_and_the_files_beside_it(self):
        printed = dist.make(self.root, self.build, "1700000001")
        out = os.path.join(self.build, "dist")
        zip_path = os.path.join(out, "Varnel-4.5.6.7-win32.zip")
        self.assertEqual(printed[0], zip_path)
        self.assertEqual(printed[-2:], [os.path.join(out, "BUILDINFO"), os.path.join(out, "SHA256SUMS")])
        self.assertEqual(sorted(os.listdir(out)), ["BUILDINFO", "SHA256SUMS", "Varnel-4.5.6.7-win32.zip"])
        self.describe.assert_called_once_with(self.root, "4.5.6.7", "Varnel-4.5.6.7-win32.zip",
                                              (2023, 11, 14, 22, 13, 20))
        with zipfile.ZipFile(zip_path) as z:
            self.assertEqual({i.filename: z.read(i) for i in z.infolist()}, {
                "BUILDINFO": b"build info\n",
                "README.md": b"# Title\r\n![shot](docs/shot.png)\r\n",
                "Varnel.exe": TEXT,
                "docs/shot.png": NOISE,
            })
            self.assertEqual({i.date_time for i in z.infolist()}, {(2023, 11, 14, 22, 13, 20)})
        with open(os.path.join(out, "BUILDINFO"), "rb") as f:
            self.assertEqual(f.read(), b"build info\n")
        if shutil.which("sha256sum"):
            check = subprocess.run(["sha256sum", "-c", "SHA256SUMS"], cwd=out, capture_output=True, text=True)
            self.assertEqual(check.returncode, 0, check.stdout + check.stderr)
            self.assertEqual(check.stdout, "BUILDINFO: OK\nVarnel-4.5.6.7-win32.zip: OK\n")

    def test_refuses_a_tree_it_cannot_pack(self):
        cases = [
            ("an image the README shows is missing", lambda: os.remove(os.path.join(self.root, "docs/shot.png"))),
            ("the exe is missing", lambda: os.remove(os.path.join(self.build, "Varnel.exe"))),
            ("no version", lambda: self.write(self.root, "resources/version.h", b"\n")),
        ]
        for name, damage in cases:
            with self.subTest(name):
                self.make_tree()
                damage()
                with self.assertRaises(dist.DistError):
                    dist.make(self.root, self.build, None)
                self.assertFalse(os.path.exists(os.path.join(self.build, "dist", "Varnel-4.5.6.7-win32.zip")))


if __name__ == "__main__":
    unittest.main()
