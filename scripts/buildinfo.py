"""BUILDINFO: the system and the packages that a rebuild of the zip needs.

The build's packages are those that scripts/build-packages names, the list
scripts/setup.sh installs; BUILDINFO names each, and every package they
depend on as dpkg knows them, with its version: among them the libraries the
compilers load (cc1plus links libisl, libmpc, libmpfr and libgmp) and the
zlib that compresses the icon's PNG and the zip's entries. Nothing in it
depends on where the tree or the build folder lie, or on when it is written:
two builds on one machine give the same BUILDINFO.

    buildinfo.py SOURCE_DIR VERSION ZIP_NAME STAMP   (prints it)
"""

import os
import re
import subprocess
import sys
import zlib

TARGET = "Varnel"


class BuildInfoError(Exception):
    pass


def named(root):
    """The packages that scripts/build-packages names, in its order."""
    with open(os.path.join(root, "scripts", "build-packages"), encoding="utf-8") as f:
        return [line.strip() for line in f if line.strip() and not line.lstrip().startswith("#")]


def installed():
    """{package: (version, architecture, what it depends on, what it provides)}
    of every installed package, by dpkg-query's binary:Package name, which
    carries the architecture for packages installed for more than one."""
    fields = "${db:Status-Status}\t${binary:Package}\t${Version}\t${Architecture}\t${Pre-Depends}, ${Depends}\t${Provides}\n"
    try:
        run = subprocess.run(["dpkg-query", "-W", "-f", fields], capture_output=True, text=True, check=False)
    except FileNotFoundError as e:
        raise BuildInfoError("dpkg-query is missing: BUILDINFO names Debian packages") from e
    if run.returncode != 0:
        raise BuildInfoError(f"dpkg-query failed: {run.stderr.strip()}")
    packages = {}
    for line in run.stdout.splitlines():
        status, name, version, arch, depends, provides = line.split("\t")
        # Installed, held at its version or not; not one removed but for its
        # configuration files, nor one half installed.
        if status == "installed":
            packages[name] = (version, arch, depends, provides)
    return packages


def relations(text):
    """A Depends field as its groups of alternatives, each alternative a
    (name, architecture qualifier or None): versions are left out."""
    groups = []
    for group in text.split(","):
        alternatives = []
        for alternative in group.split("|"):
            name = re.sub(r"\(.*?\)", "", alternative).strip()
            if name:
                base, _, qualifier = name.partition(":")
                alternatives.append((base, qualifier or None))
        if alternatives:
            groups.append(alternatives)
    return groups


def closure(wanted, packages):
    """The named packages and all that they depend on, installed, as
    binary:Package names, sorted. A dependency resolves to the package of
    that name, of the depending package's architecture if there are several,
    or to an installed package that provides it; of alternatives, the first
    that is installed."""
    by_name, providers = {}, {}
    for full, (_, arch, _, provides) in packages.items():
        by_name.setdefault(full.split(":")[0], []).append(full)
        for base, _ in (g[0] for g in relations(provides)):
            providers.setdefault(base, []).append(full)

    def resolve(base, qualifier, arch):
        for candidates in (by_name.get(base, []), providers.get(base, [])):
            if qualifier not in (None, "any", "native"):
                candidates = [c for c in candidates if packages[c][1] == qualifier]
            if candidates:
                return sorted(candidates, key=lambda c: (packages[c][1] not in (arch, "all"), c))[0]
        return None

    found, queue = set(), []
    for name in wanted:
        base, _, qualifier = name.partition(":")
        full = resolve(base, qualifier or None, None)
        if full is None:
            raise BuildInfoError(f"{name} is not installed (scripts/setup.sh installs it)")
        queue.append(full)
    while queue:
        full = queue.pop()
        if full in found:
            continue
        found.add(full)
        _, arch, depends, _ = packages[full]
        for group in relations(depends):
            chosen = next((r for r in (resolve(b, q, arch) for b, q in group) if r), None)
            if chosen is None:
                alternatives = " | ".join(b for b, _ in group)
                raise BuildInfoError(f"{full} depends on {alternatives}, which is not installed")
            queue.append(chosen)
    return sorted(found)


def release():
    fields = {}
    try:
        with open("/etc/os-release", encoding="utf-8") as f:
            for line in f:
                key, _, value = line.strip().partition("=")
                fields[key] = value.strip('"')
    except OSError:
        pass
    name = fields.get("PRETTY_NAME", "unknown system")
    try:
        with open("/etc/debian_version", encoding="utf-8") as f:
            name += f", /etc/debian_version {f.read().strip()}"
    except OSError:
        pass
    run = subprocess.run(["dpkg", "--print-architecture"], capture_output=True, text=True, check=False)
    if run.returncode == 0:
        name += f", {run.stdout.strip()}"
    return name


def owners(paths):
    """{path: the packages that own it, as dpkg-query -S names them}; a path
    that no package owns is left out."""
    run = subprocess.run(["dpkg-query", "-S", *sorted(set(paths))], capture_output=True, text=True, check=False)
    found = {}
    for line in run.stdout.splitlines():
        if ": " in line and not line.startswith("diversion "):
            packages, path = line.split(": ", 1)
            found.setdefault(path, set()).update(p.strip() for p in packages.split(","))
    return found


def names_of(path):
    """The path, the file its links lead to, and each of them under its other
    name in a merged /usr: a package may list /lib/x/libz.so.1 where the
    loader maps /usr/lib/x/libz.so.1, and a link that update-alternatives
    made belongs to no package."""
    out = [os.path.normpath(path), os.path.realpath(path)]
    for p in list(out):
        match = re.match(r"^(/usr)?(/(?:s?bin|lib[^/]*)/.*)$", p)
        if match:
            out.append(match.group(2) if match.group(1) else "/usr" + match.group(2))
    return list(dict.fromkeys(out))


def unrecorded(paths, recorded):
    """Those of the paths that no recorded package owns."""
    names = {p: names_of(p) for p in paths}
    owned = owners([n for each in names.values() for n in each])
    short = {p.split(":")[0] for p in recorded} | set(recorded)
    return [p for p in paths if not any(owned.get(n, set()) & short for n in names[p])]


def describe(root, version, zip_name, stamp, packages=None):
    """BUILDINFO's text, from this machine's packages or from packages as
    installed() gives them."""
    real = packages is None
    packages = installed() if real else packages
    wanted = named(root)
    recorded = closure(wanted, packages)
    # The zip is packed, and the icon drawn, by the Python running this.
    if real and unrecorded([sys.executable], recorded):
        raise BuildInfoError(f"{sys.executable} belongs to none of the build's packages: configure the build "
                             "with Debian's python3 (-DPython3_EXECUTABLE=/usr/bin/python3)")
    width = max(len(p) for p in recorded)

    def row(package):
        return f"  {package:<{width}}  {packages[package][0]}"

    top = [p for p in recorded if p.split(":")[0] in wanted]
    lines = [
        f"{TARGET} {version} for 32-bit Windows: how {zip_name} was built",
        "",
        "A build of the same sources with the same packages gives the same zip, byte",
        "for byte, this file included. Install them, run `make dist` and compare with",
        "SHA256SUMS (`sha256sum -c SHA256SUMS` in build/dist).",
        "",
        f"System: {release()}",
        f"Time stamp of the entries: {'%04d-%02d-%02d %02d:%02d:%02d' % stamp}"
        + (f" (SOURCE_DATE_EPOCH={os.environ['SOURCE_DATE_EPOCH']})" if os.environ.get("SOURCE_DATE_EPOCH")
           else " (SOURCE_DATE_EPOCH unset)"),
        f"Python: {sys.version.split()[0]}",
        f"zlib, as Python reports it: {zlib.ZLIB_RUNTIME_VERSION}",
        "",
        "The build's packages (scripts/build-packages), as dpkg-query lists them:",
        *(row(p) for p in top),
        "",
        "And what they depend on:",
        *(row(p) for p in recorded if p not in top),
        "",
        "To install them:",
        "  apt-get install \\",
        *(f"    {p}={packages[p][0]}" + (" \\" if i + 1 < len(recorded) else "") for i, p in enumerate(recorded)),
    ]
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    if len(sys.argv) != 5:
        sys.exit(__doc__.strip().splitlines()[-1])
    try:
        stamp_arg = tuple(int(v) for v in sys.argv[4].split(","))
        sys.stdout.write(describe(sys.argv[1], sys.argv[2], sys.argv[3], stamp_arg))
    except BuildInfoError as e:
        sys.exit(f"buildinfo: {e}")
