"""The zip for users, and BUILDINFO and SHA256SUMS beside it (`make dist`,
the CMake target dist, which runs it with the Python that drew the icon).

The zip holds Varnel.exe, README.md, the images under docs/ that the README
shows, so that the README renders from the unpacked folder as it does in the
tree, and BUILDINFO, so that the zip says itself how to build it again.
BUILDINFO names the system and the packages that built it
(scripts/buildinfo.py); a rebuilder sets them up and gets the same zip.
SHA256SUMS holds the checksums of the zip and of BUILDINFO as sha256sum
writes them (check both with `sha256sum -c SHA256SUMS` in that folder).
The same inputs give the same bytes: entries sorted, one fixed timestamp,
fixed permissions and system of origin, no directory entries, no extra
fields, each entry deflated by zlib at one fixed level or stored.

    dist.py SOURCE_DIR BUILD_DIR   (writes BUILD_DIR/dist, prints what it wrote)
"""

import hashlib
import os
import re
import sys
import time
import zipfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import buildinfo  # noqa: E402

# zipfile deflates at this level with zlib's other settings left at their
# defaults; the same compressor here decides whether deflating pays.
LEVEL = 9

# The timestamp of every entry when SOURCE_DATE_EPOCH is not set.
DEFAULT_STAMP = (2025, 1, 1, 0, 0, 0)


class DistError(Exception):
    pass


def version_of(version_h):
    """The version from the text of resources/version.h, its only home."""
    match = re.search(r'^#define\s+VARNEL_VERSION_TEXT\s+"([0-9.]+)"', version_h, re.M)
    if not match:
        raise DistError("no VARNEL_VERSION_TEXT in resources/version.h")
    return match.group(1)


def images_shown(readme):
    """The images the README shows, by their relative paths: ![alt](docs/x.png),
    also with a title after the path."""
    return sorted(set(re.findall(r'!\[[^\]]*\]\((docs/[^)\s]+)(?:\s+"[^"]*")?\)', readme)))


def with_crlf(text):
    """The README as Windows 7's Notepad shows it: it puts a file with bare
    line feeds on one long line."""
    return text.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8")


def stamp_of(epoch):
    """Every entry's time: SOURCE_DATE_EPOCH's when set, else a fixed one.
    Zip times have two-second steps and start in 1980."""
    if not epoch:
        return DEFAULT_STAMP
    stamp = max(time.gmtime(int(epoch))[:6], (1980, 1, 1, 0, 0, 0))
    return stamp[:5] + (stamp[5] // 2 * 2,)


def deflated_size(data):
    compressor = zlib.compressobj(LEVEL, zlib.DEFLATED, -15)
    return len(compressor.compress(data) + compressor.flush())


def entry_info(name, data, stamp):
    info = zipfile.ZipInfo(name, date_time=stamp)
    # Made on Unix (3), so that unzip reads the permissions: a plain file, rw-r--r--.
    info.create_system = 3
    info.external_attr = 0o100644 << 16
    # Stored when deflating gains nothing, as for the PNG images.
    info.compress_type = zipfile.ZIP_DEFLATED if deflated_size(data) < len(data) else zipfile.ZIP_STORED
    return info


def write_zip(path, entries, stamp):
    """Writes the zip under path + ".partial", reads it back and only then
    gives it its name, so that a faulty one never has it. Returns the
    listing: size, time and name of each entry."""
    partial = path + ".partial"
    with zipfile.ZipFile(partial, "w") as z:
        for name in sorted(entries):
            data = entries[name]
            z.writestr(entry_info(name, data, stamp), data, compresslevel=LEVEL)
    listing = check_zip(partial, entries)
    os.replace(partial, path)
    return listing


def check_zip(path, entries):
    """The listing of the zip at path if it reads back as entries; DistError if not."""
    listing = []
    with zipfile.ZipFile(path) as z:
        bad = z.testzip()
        if bad:
            raise DistError(f"{bad} in {path} does not read back")
        infos = z.infolist()
        if sorted(info.filename for info in infos) != sorted(entries):
            raise DistError(f"{path} holds other entries than were written")
        for info in infos:
            if z.read(info) != entries[info.filename]:
                raise DistError(f"{info.filename} in {path} reads back different")
            listing.append(f"{info.file_size:>10}  {'%04d-%02d-%02d %02d:%02d' % info.date_time[:5]}  {info.filename}")
    return listing


def replace_file(path, data):
    """Writes data to path under the same rule of taking its name last."""
    with open(path + ".partial", "wb") as f:
        f.write(data)
    os.replace(path + ".partial", path)


def sha256sums(files):
    """SHA256SUMS for files, a dict of name to bytes: sorted by name, two
    blanks between checksum and name, which is sha256sum's text mode, what it
    writes on Linux and reads everywhere."""
    return "".join(f"{hashlib.sha256(files[name]).hexdigest()}  {name}\n" for name in sorted(files)).encode("ascii")


def make(root, build, epoch):
    """Packs the zip in build/dist; returns the lines to print."""
    with open(os.path.join(root, "resources", "version.h"), encoding="utf-8") as f:
        version = version_of(f.read())

    exe = os.path.join(build, "Varnel.exe")
    if not os.path.isfile(exe):
        raise DistError(f"{exe} is missing; build first")

    with open(os.path.join(root, "README.md"), encoding="utf-8") as f:
        readme = f.read()
    images = images_shown(readme)
    for image in images:
        if not os.path.isfile(os.path.join(root, image)):
            raise DistError(f"README.md shows {image}, which does not exist")

    with open(exe, "rb") as f:
        entries = {"Varnel.exe": f.read(), "README.md": with_crlf(readme)}
    for image in images:
        with open(os.path.join(root, image), "rb") as f:
            entries[image] = f.read()

    stamp = stamp_of(epoch)
    dist = os.path.join(build, "dist")
    os.makedirs(dist, exist_ok=True)
    zip_name = f"Varnel-{version}-win32.zip"
    path = os.path.join(dist, zip_name)

    # Line feeds only: a rebuilder reads it on Linux, and the copy in the zip
    # must be the very bytes that SHA256SUMS checks beside it.
    try:
        info_text = buildinfo.describe(root, version, zip_name, stamp)
    except buildinfo.BuildInfoError as e:
        raise DistError(str(e)) from e
    entries["BUILDINFO"] = info_text.encode("utf-8")

    printed = [path] + write_zip(path, entries, stamp)

    # BUILDINFO beside the zip as in it.
    replace_file(os.path.join(dist, "BUILDINFO"), entries["BUILDINFO"])
    printed.append(os.path.join(dist, "BUILDINFO"))

    # The zip's checksum is what a rebuild is compared with; BUILDINFO's lets
    # the loose copy be checked too, before anyone sets up a system by it.
    files = {}
    for name in ("BUILDINFO", zip_name):
        with open(os.path.join(dist, name), "rb") as f:
            files[name] = f.read()
    replace_file(os.path.join(dist, "SHA256SUMS"), sha256sums(files))
    printed.append(os.path.join(dist, "SHA256SUMS"))
    return printed


def main(argv):
    if len(argv) != 3:
        sys.exit("usage: dist.py SOURCE_DIR BUILD_DIR")
    try:
        printed = make(argv[1], argv[2], os.environ.get("SOURCE_DATE_EPOCH"))
    except DistError as e:
        sys.exit(f"dist: {e}")
    print("\n".join(printed))


if __name__ == "__main__":
    main(sys.argv)
