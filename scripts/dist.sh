#!/usr/bin/env bash
# `make dist`: the zip for users, build/dist/Varnel-<version>-win32.zip, and
# beside it SHA256SUMS, its checksum as sha256sum writes it (check it with
# `sha256sum -c SHA256SUMS` in that folder).
# It holds Varnel.exe, README.md and the images under docs/ that the README
# shows, so that the README renders from the unpacked folder as it does here.
# The same inputs give the same bytes: entries sorted, one fixed timestamp,
# fixed permissions, no directory entries, no host-specific fields, and the
# entries compressed by resources/deflate.py, not by the host's zlib.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VARNEL_BUILD_DIR:-$root/build}

exec python3 -B - "$root" "$build" <<'PY'
import hashlib
import os
import re
import struct
import sys
import zipfile
import zlib

root, build = sys.argv[1], sys.argv[2]
sys.path.insert(0, os.path.join(root, "resources"))
from deflate import deflate  # noqa: E402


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
else:
    stamp = (2025, 1, 1, 0, 0, 0)

dist = os.path.join(build, "dist")
os.makedirs(dist, exist_ok=True)
path = os.path.join(dist, f"Varnel-{version}-win32.zip")

# The zip is written field by field (PKWARE's APPNOTE, 4.3): zipfile would
# compress with zlib. Each entry is deflated, or stored when that is no smaller.
dos_time = stamp[3] << 11 | stamp[4] << 5 | stamp[5] // 2
dos_date = (stamp[0] - 1980) << 9 | stamp[1] << 5 | stamp[2]
local, central = bytearray(), bytearray()
for name in sorted(entries):
    data = entries[name]
    packed = deflate(data)
    method = 8
    if len(packed) >= len(data):
        packed, method = data, 0
    encoded = name.encode("utf-8")
    flags = 0 if encoded.isascii() else 0x800  # bit 11: the name is UTF-8
    fields = struct.pack("<HHHHIII", flags, method, dos_time, dos_date, zlib.crc32(data), len(packed), len(data))
    # Made by version 2.0 on Unix (3), so that unzip reads the permissions: a plain file, rw-r--r--.
    central += (struct.pack("<IHH", 0x02014B50, 3 << 8 | 20, 20) + fields
                + struct.pack("<HHHHHII", len(encoded), 0, 0, 0, 0, 0o100644 << 16, len(local)) + encoded)
    local += struct.pack("<IH", 0x04034B50, 20) + fields + struct.pack("<HH", len(encoded), 0) + encoded + packed
end = struct.pack("<IHHHHIIH", 0x06054B50, 0, 0, len(entries), len(entries), len(central), len(local), 0)
partial = path + ".partial"
with open(partial, "wb") as f:
    f.write(local + central + end)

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

# Two blanks between checksum and name: sha256sum's text mode, which is what it
# writes on Linux and reads everywhere.
with open(path, "rb") as f:
    digest = hashlib.sha256(f.read()).hexdigest()
sums = os.path.join(dist, "SHA256SUMS")
with open(sums + ".partial", "w", encoding="ascii", newline="\n") as f:
    f.write(f"{digest}  {os.path.basename(path)}\n")
os.replace(sums + ".partial", sums)
print(sums)
PY
