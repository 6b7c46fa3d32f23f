#!/usr/bin/env bash
# `make dist`: the zip for users, build/dist/Varnel-<version>-win32.zip, and
# beside it SHA256SUMS, its checksum as sha256sum writes it (check it with
# `sha256sum -c SHA256SUMS` in that folder).
# It holds Varnel.exe, README.md and the images under docs/ that the README
# shows, so that the README renders from the unpacked folder as it does here.
# The same inputs give the same bytes: entries sorted, one fixed timestamp,
# fixed permissions, no directory entries, no host-specific fields.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VARNEL_BUILD_DIR:-$root/build}

exec python3 - "$root" "$build" <<'PY'
import hashlib
import os
import re
import sys
import zipfile

root, build = sys.argv[1], sys.argv[2]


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
partial = path + ".partial"
with zipfile.ZipFile(partial, "w") as z:
    for name in sorted(entries):
        info = zipfile.ZipInfo(name, date_time=stamp)
        info.compress_type = zipfile.ZIP_DEFLATED
        info.create_system = 3  # Unix, so that the permissions below are read
        info.external_attr = 0o100644 << 16
        z.writestr(info, entries[name], compresslevel=9)
os.replace(partial, path)

print(path)
with zipfile.ZipFile(path) as z:
    bad = z.testzip()
    if bad:
        fail(f"{bad} in {path} does not read back")
    for info in z.infolist():
        print(f"{info.file_size:>10}  {'%04d-%02d-%02d %02d:%02d' % info.date_time[:5]}  {info.filename}")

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
