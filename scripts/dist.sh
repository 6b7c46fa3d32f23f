#!/usr/bin/env bash
# `make dist`: the zip for users, build/dist/Varnel-<version>-win32.zip, and
# beside it BUILDINFO and SHA256SUMS. BUILDINFO names the system and the
# package versions the build used (scripts/buildinfo.py); a rebuilder sets
# them up and gets the same zip. SHA256SUMS holds the checksums of the zip and
# of BUILDINFO as sha256sum writes them (check both with `sha256sum -c
# SHA256SUMS` in that folder).
# The zip holds Varnel.exe, README.md, the images under docs/ that the README
# shows, so that the README renders from the unpacked folder as it does here,
# and BUILDINFO, so that the zip says itself how to build it again.
# The same inputs give the same bytes: entries sorted, one fixed timestamp,
# fixed permissions and system of origin, no directory entries, no extra
# fields, each entry deflated by zlib at one fixed level or stored.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VARNEL_BUILD_DIR:-$root/build}

if [ ! -f "$build/CMakeCache.txt" ]; then
  echo "dist: $build is not configured; build first" >&2
  exit 1
fi
# The Python that drew the icon: the zip is packed by the same one and its
# zlib, so that BUILDINFO names one Python for both.
python=$(sed -n 's/^VARNEL_PYTHON:INTERNAL=//p' "$build/CMakeCache.txt")
if [ -z "$python" ]; then
  echo "dist: $build/CMakeCache.txt names no VARNEL_PYTHON; configure again" >&2
  exit 1
fi

exec "$python" -B - "$root" "$build" <<'PY'
import hashlib
import os
import re
import sys
import zipfile
import zlib

root, build = sys.argv[1], sys.argv[2]
sys.path.insert(0, os.path.join(root, "scripts"))
import buildinfo  # noqa: E402


def fail(message):
    sys.exit(f"dist: {message}")


# The version lives in resources/version.h only; the zip's name follows it.
with open(os.path.join(root, "resources", "version.h"), encoding="utf-8") as f:
    match = re.search(r'^#define\s+VARNEL_VERSION_TEXT\s+"([0-9.]+)"', f.read(), re.M)
if not match:
    fail("no VARNEL_VERSION_TEXT in resources/version.h")
version = match.group(1)

exe = os.path.join(build, "Varnel.exe")
if not os.path.isfile(exe):
    fail(f"{exe} is missing; build first")

with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
    readme = f.read()

# Images the README shows, by their relative paths: ![alt](docs/x.png).
images = sorted(set(re.findall(r"!\[[^\]]*\]\((docs/[^)\s]+)\)", readme)))
for image in images:
    if not os.path.isfile(os.path.join(root, image)):
        fail(f"README.md shows {image}, which does not exist")

# Windows 7's Notepad shows a file with bare line feeds as one long line.
readme_crlf = readme.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8")

entries = {"Varnel.exe": open(exe, "rb").read(), "README.md": readme_crlf}
for image in images:
    with open(os.path.join(root, image), "rb") as f:
        entries[image] = f.read()

# SOURCE_DATE_EPOCH, when set, picks the timestamp; otherwise a fixed one.
# Zip times have two-second steps and start in 1980.
epoch = os.environ.get("SOURCE_DATE_EPOCH")
if epoch:
    import time
    stamp = max(time.gmtime(int(epoch))[:6], (1980, 1, 1, 0, 0, 0))
    stamp = stamp[:5] + (stamp[5] // 2 * 2,)
else:
    stamp = (2025, 1, 1, 0, 0, 0)

dist = os.path.join(build, "dist")
os.makedirs(dist, exist_ok=True)
zip_name = f"Varnel-{version}-win32.zip"
path = os.path.join(dist, zip_name)

# Line feeds only: a rebuilder reads it on Linux, and the copy in the zip must
# be the very bytes that SHA256SUMS checks beside it.
try:
    info_text = buildinfo.describe(root, build, version, zip_name, stamp)
except buildinfo.BuildInfoError as e:
    fail(str(e))
entries["BUILDINFO"] = info_text.encode("utf-8")

# zipfile deflates at this level with zlib's other settings left at their
# defaults; the same compressor here decides whether deflating pays.
LEVEL = 9


def deflated_size(data):
    compressor = zlib.compressobj(LEVEL, zlib.DEFLATED, -15)
    return len(compressor.compress(data) + compressor.flush())


partial = path + ".partial"
with zipfile.ZipFile(partial, "w") as z:
    for name in sorted(entries):
        data = entries[name]
        info = zipfile.ZipInfo(name, date_time=stamp)
        # Made on Unix (3), so that unzip reads the permissions: a plain file, rw-r--r--.
        info.create_system = 3
        info.external_attr = 0o100644 << 16
        # Stored when deflating gains nothing, as for the PNG images.
        info.compress_type = zipfile.ZIP_DEFLATED if deflated_size(data) < len(data) else zipfile.ZIP_STORED
        z.writestr(info, data, compresslevel=LEVEL)

# Read back before it takes the zip's name, so that a faulty one never does.
listing = []
with zipfile.ZipFile(partial) as z:
    bad = z.testzip()
    if bad:
        fail(f"{bad} in {partial} does not read back")
    for info in z.infolist():
        if z.read(info) != entries[info.filename]:
            fail(f"{info.filename} in {partial} reads back different")
        listing.append(f"{info.file_size:>10}  {'%04d-%02d-%02d %02d:%02d' % info.date_time[:5]}  {info.filename}")
os.replace(partial, path)
print(path)
print("\n".join(listing))

# BUILDINFO beside the zip as in it, under the same rule of taking its name last.
with open(os.path.join(dist, "BUILDINFO.partial"), "wb") as f:
    f.write(entries["BUILDINFO"])
os.replace(os.path.join(dist, "BUILDINFO.partial"), os.path.join(dist, "BUILDINFO"))
print(os.path.join(dist, "BUILDINFO"))

# The zip's checksum is what a rebuild is compared with; BUILDINFO's lets the
# loose copy be checked too, before anyone sets up a system by it. Two blanks
# between checksum and name: sha256sum's text mode, which is what it writes on
# Linux and reads everywhere.
lines = []
for name in sorted(["BUILDINFO", zip_name]):
    with open(os.path.join(dist, name), "rb") as f:
        lines.append(f"{hashlib.sha256(f.read()).hexdigest()}  {name}\n")
sums = os.path.join(dist, "SHA256SUMS")
with open(sums + ".partial", "w", encoding="ascii", newline="\n") as f:
    f.write("".join(lines))
os.replace(sums + ".partial", sums)
print(sums)
PY
