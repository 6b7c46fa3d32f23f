#!/usr/bin/env python3
"""What scripts/buildinfo.py records: the packages that scripts/build-packages
names and everything they depend on, walked on a small set of packages of
its own; and on this machine, that every file which builds the exe and the
zip belongs to one of the packages BUILDINFO names, so that a package left
out of the list, and not pulled in by another, fails here. The build's tools
come from CMake's cache, in the environment (tests/scripts/CMakeLists.txt)."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")
sys.path.insert(0, os.path.join(ROOT, "scripts"))
import buildinfo  # noqa: E402

# name: (version, architecture, "Pre-Depends, Depends" as dpkg-query gives them, Provides)
PACKAGES = {
    "compiler": ("12-1", "amd64", ", libisl (>= 0.15), runtime (= 12-1), awk | mawk, libc6", ""),
    "runtime": ("12-1", "amd64", "libc6 (>= 2.34)", ""),
    "libisl:amd64": ("0.25", "amd64", "libc6", ""),
    "libisl:i386": ("0.25", "i386", "libc6:i386", ""),
    "libc6:amd64": ("2.36", "amd64", "", ""),
    "libc6:i386": ("2.36", "i386", "", ""),
    "mawk": ("1.3", "amd64", "libc6", "awk"),
    "python3": ("3.11", "amd64", "python3-minimal (= 3.11), media-types | mailcap", ""),
    "python3-minimal": ("3.11", "amd64", "dpkg (>= 1.13), python3.11:any", ""),
    "python3.11": ("3.11.2", "amd64", "", ""),
    "dpkg": ("1.21", "amd64", "tar (>= 1.28)", ""),
    "tar": ("1.34", "amd64", "", ""),
    "media-types": ("10", "all", "", ""),
    "unrelated": ("1", "amd64", "libc6", ""),
}


class Closure(unittest.TestCase):
    def test_the_named_packages_and_all_they_depend_on(self):
        # name | named | recorded
        cases = [
            ("Depends and Pre-Depends, versions left out, the depending package's architecture",
             ["runtime"], ["libc6:amd64", "runtime"]),
            ("of alternatives the installed one, a virtual package by its provider",
             ["compiler"], ["compiler", "libc6:amd64", "libisl:amd64", "mawk", "runtime"]),
            ("a dependency on any architecture, and dependencies of dependencies",
             ["python3"], ["dpkg", "media-types", "python3", "python3-minimal", "python3.11", "tar"]),
            ("a package asked for by its architecture", ["libisl:i386"], ["libc6:i386", "libisl:i386"]),
        ]
        for name, named, recorded in cases:
            with self.subTest(name):
                self.assertEqual(buildinfo.closure(named, PACKAGES), recorded)

    def test_refuses_what_is_not_installed(self):
        cases = [
            ("a named package", ["gcc"], dict(PACKAGES), "gcc is not installed"),
            ("a dependency with no alternative installed", ["runtime"],
             {**PACKAGES, "runtime": ("12-1", "amd64", "libc7 | libc8", "")}, "libc7 | libc8"),
        ]
        for name, named, packages, message in cases:
            with self.subTest(name), self.assertRaisesRegex(buildinfo.BuildInfoError, re.escape(message)):
                buildinfo.closure(named, packages)

    def test_names_each_recorded_package_with_its_version_the_same_each_time(self):
        root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, root)
        os.mkdir(os.path.join(root, "scripts"))
        with open(os.path.join(root, "scripts", "build-packages"), "w") as f:
            f.write("# the build's\n\ncompiler\n  python3\n")
        text = buildinfo.describe(root, "1.2", "V-1.2-win32.zip", (2025, 1, 1, 0, 0, 0), PACKAGES)
        self.assertEqual(text, buildinfo.describe(root, "1.2", "V-1.2-win32.zip", (2025, 1, 1, 0, 0, 0), PACKAGES))
        named, rest = text.split("And what they depend on:\n")
        rows = lambda part: re.findall(r"^  (\S+) +(\S+)$", part, re.M)  # noqa: E731
        self.assertEqual(rows(named), [("compiler", "12-1"), ("python3", "3.11")])
        recorded = buildinfo.closure(["compiler", "python3"], PACKAGES)
        self.assertEqual(rows(rest.split("To install them:")[0]),
                         [(p, PACKAGES[p][0]) for p in recorded if p not in ("compiler", "python3")])
        self.assertIn("    libisl:amd64=0.25 \\\n", text)
        self.assertNotIn("unrelated", text)


class Installed(unittest.TestCase):
    """What dpkg-query lists, read through a stand-in for it on the PATH,
    which gives a package's state in whichever of dpkg's two forms is asked."""

    def test_every_installed_package_held_at_its_version_or_not(self):
        # state as db:Status-Abbrev and as db:Status-Status | the rest, tab-separated
        listed = [
            ("ii ", "installed", "make\t4.3-4.1\tamd64\t, libc6 (>= 2.34)\t"),
            ("ii ", "installed", "libc6:amd64\t2.36\tamd64\t, \t"),
            ("hi ", "installed", "cmake\t3.25.1-1\tamd64\t, cmake-data (= 3.25.1-1)\t"),  # apt-mark hold
            ("rc ", "config-files", "gcc-12\t12.2.0\tamd64\t, cpp-12\t"),  # removed, its settings kept
            ("iH ", "half-installed", "ninja-build\t1.11.1\tamd64\t, \t"),
        ]
        bin_dir = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, bin_dir)
        for form in ("abbrev", "status"):
            with open(os.path.join(bin_dir, form), "w") as f:
                f.write("".join(f"{(a if form == 'abbrev' else b)}\t{rest}\n" for a, b, rest in listed))
        with open(os.path.join(bin_dir, "dpkg-query"), "w") as f:
            f.write(f'#!/bin/sh\ncase "$*" in\n  *Status-Abbrev*) exec cat "{bin_dir}/abbrev" ;;\n'
                    f'  *Status-Status*) exec cat "{bin_dir}/status" ;;\nesac\nexit 2\n')
        os.chmod(os.path.join(bin_dir, "dpkg-query"), 0o755)
        path = os.environ["PATH"]
        os.environ["PATH"] = bin_dir + os.pathsep + path
        self.addCleanup(os.environ.__setitem__, "PATH", path)
        self.assertEqual(buildinfo.installed(), {
            "make": ("4.3-4.1", "amd64", ", libc6 (>= 2.34)", ""),
            "libc6:amd64": ("2.36", "amd64", ", ", ""),
            "cmake": ("3.25.1-1", "amd64", ", cmake-data (= 3.25.1-1)", ""),
        })


def run(argv):
    return subprocess.run(argv, capture_output=True, text=True, check=True).stdout


def tool(name):
    """A file that the compiler driver runs or links, by its full path."""
    path = run([os.environ["VARNEL_CXX"], name]).strip()
    return path if os.path.isabs(path) else shutil.which(path)


def files_of_the_build():
    """Every file outside the tree that the build of the exe and the zip reads or runs."""
    cxx = os.environ["VARNEL_CXX"]
    files = [shutil.which(os.environ[v]) or os.environ[v]
             for v in ("VARNEL_CXX", "VARNEL_C", "VARNEL_RC", "VARNEL_AR", "VARNEL_RANLIB", "VARNEL_CMAKE",
                       "VARNEL_MAKE_PROGRAM")]
    files += [sys.executable, shutil.which("make")]
    files += [tool(f"-print-prog-name={p}") for p in ("cc1plus", "cc1", "collect2", "lto1", "lto-wrapper", "as", "ld")]
    files += [tool(f"-print-file-name={f}") for f in (
        "liblto_plugin.so", "crt2.o", "libstdc++.a", "libgcc.a", "libgcc_eh.a", "libwinpthread.a", "libmingw32.a",
        "libmingwex.a", "libmsvcrt.a", "libkernel32.a", "libuser32.a", "libshell32.a")]
    # The headers that the C++ sources and the resource scripts read.
    listed = subprocess.run([cxx, "-x", "c++", "-M", "-"], input="#include <windows.h>\n#include <string>\n",
                            capture_output=True, text=True, check=True).stdout
    files += [f for f in listed.replace("\\\n", " ").split()[1:] if f.startswith("/")]
    # windres runs a C preprocessor of its own choosing.
    with tempfile.TemporaryDirectory() as scratch:
        script = os.path.join(scratch, "probe.rc")
        with open(script, "w") as f:
            f.write('1 RCDATA { "probe" }\n')
        said = subprocess.run([os.environ["VARNEL_RC"], "--verbose", script, "-O", "coff", "-o", script + ".o"],
                              capture_output=True, text=True, check=True).stderr
    files.append(shutil.which(re.search(r"Using `(\S+)", said).group(1)))
    # And the libraries each program loads.
    for program in list(files):
        with open(program, "rb") as f:
            if f.read(4) != b"\x7fELF":
                continue
        files += re.findall(r"=> (/\S+)", run(["ldd", program]))
    return sorted(set(files))


@unittest.skipUnless(os.environ.get("VARNEL_CXX") and shutil.which("dpkg-query"), "needs the build's tools and dpkg")
class ThisMachine(unittest.TestCase):
    def test_every_file_of_the_build_belongs_to_a_recorded_package(self):
        recorded = buildinfo.closure(buildinfo.named(ROOT), buildinfo.installed())
        files = files_of_the_build()
        self.assertNotIn(None, files)
        self.assertEqual(buildinfo.unrecorded(files, recorded), [])
        # The libraries that cc1plus loads are among them.
        self.assertLessEqual({"libisl23", "libmpc3", "libmpfr6", "libgmp10"}, {p.split(":")[0] for p in recorded})


if __name__ == "__main__":
    unittest.main()
