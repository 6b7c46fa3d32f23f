"""BUILDINFO: the environment that a rebuild of the zip needs.

The exe's bytes come from the compilers, binutils, the MinGW-w64 runtime and
headers and CMake; the icon's PNG and the zip's entries from Python's zlib.
What is named here is found from the configured build, not from a list of
expected packages: the files that the build of Varnel.exe used (the tools
CMake recorded, the programs and libraries the compiler driver runs and links,
the headers in the objects' dependency files), and then the Debian packages
that own them. So it stays right whichever compiler variant the build uses.

Nothing in it depends on where the tree or the build folder lie, or on when it
is written: two builds in two folders give the same BUILDINFO.

    buildinfo.py SOURCE_DIR BUILD_DIR VERSION ZIP_NAME STAMP   (prints it)
"""

import glob
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile
import zipfile
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ninja_deps  # noqa: E402

TARGET = "Varnel"


class BuildInfoError(Exception):
    pass


def run(argv, cwd=None):
    """stdout and stderr of a command that must succeed."""
    result = subprocess.run(argv, cwd=cwd, capture_output=True, text=True, check=False)
    if result.returncode != 0:
        raise BuildInfoError(f"{' '.join(argv)} failed: {result.stderr.strip()}")
    return result.stdout, result.stderr


def read_cache(build):
    path = os.path.join(build, "CMakeCache.txt")
    if not os.path.isfile(path):
        raise BuildInfoError(f"{path} is missing; configure first")
    values = {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            match = re.match(r"^([A-Za-z_][A-Za-z0-9_]*):[A-Z]+=(.*)$", line.rstrip("\n"))
            if match:
                values[match.group(1)] = match.group(2)
    return values


def compiler_settings(build, language):
    """The set(...) values CMake recorded when it identified a language's compiler."""
    found = sorted(glob.glob(os.path.join(build, "CMakeFiles", "*", f"CMake{language}Compiler.cmake")))
    if not found:
        raise BuildInfoError(f"CMake has not identified the {language} compiler in {build}")
    values = {}
    with open(found[-1], encoding="utf-8") as f:
        for match in re.finditer(r'^set\((\w+) "([^"]*)"\)', f.read(), re.M):
            values[match.group(1)] = match.group(2)
    return values


def on_path(program):
    if os.path.isabs(program):
        return program
    path = shutil.which(program)
    if not path:
        raise BuildInfoError(f"{program} is not on PATH")
    return path


def make_dependencies(path):
    """The prerequisites that a compiler's -MD file lists (make syntax)."""
    with open(path, encoding="utf-8", errors="surrogateescape") as f:
        text = f.read().replace("\\\n", " ")
    words = re.findall(r"(?:\\.|\S)+", text)
    return [w.replace("\\ ", " ").replace("$$", "$") for w in words if not w.endswith(":")]


def link_inputs(build):
    """The link command of the target, its other libraries (-l), and the
    files that each object in it was compiled from, by object."""
    if os.path.isfile(os.path.join(build, "build.ninja")):
        return ninja_link_inputs(build)
    target_dir = os.path.join(build, "CMakeFiles", f"{TARGET}.dir")
    try:
        with open(os.path.join(target_dir, "link.txt"), encoding="utf-8") as f:
            link = next(shlex.split(line) for line in f if f" -o {TARGET}.exe" in line)
        with open(os.path.join(target_dir, "objects1"), encoding="utf-8") as f:
            objects = shlex.split(f.read())
        with open(os.path.join(target_dir, "linkLibs.rsp"), encoding="utf-8") as f:
            libraries = shlex.split(f.read())
    except (OSError, StopIteration) as e:
        raise BuildInfoError(f"cannot read how {TARGET}.exe is linked from {target_dir}: {e}") from e

    depfiles = []
    for name in objects:
        # Resource objects have no dependency file; windres's preprocessor reads
        # headers of the same packages as the compiler does.
        if name.endswith(".obj"):
            depfiles.append(os.path.join(build, name + ".d"))
    # The archives of our own libraries, each built from CMakeFiles/<name>.dir beside it.
    for name in libraries:
        if name.endswith(".a") and not os.path.isabs(name):
            folder, base = os.path.split(name)
            objects_dir = os.path.join(build, folder, "CMakeFiles", re.sub(r"^lib|\.a$", "", base) + ".dir")
            found = glob.glob(os.path.join(objects_dir, "**", "*.obj.d"), recursive=True)
            if not found:
                raise BuildInfoError(f"no dependency files for {name} in {objects_dir}")
            depfiles += found
    for path in depfiles:
        if not os.path.isfile(path):
            raise BuildInfoError(f"{path} is missing; build {TARGET} first")
    read = {os.path.relpath(d, build)[:-len(".d")]: make_dependencies(d) for d in depfiles}
    return link, [a for a in libraries if a.startswith("-l")], read


def ninja_link_inputs(build):
    """link_inputs of a Ninja build: the link command as Ninja runs it, with
    the objects and libraries on it, and what Ninja recorded of each object."""
    out, _ = run(["ninja", "-t", "commands", f"{TARGET}.exe"], cwd=build)
    link = next((shlex.split(line) for line in reversed(out.splitlines()) if f" -o {TARGET}.exe" in line), None)
    if link is None:
        raise BuildInfoError(f"Ninja in {build} has no command that links {TARGET}.exe")
    # Ninja's command is ": && LINK && :".
    while link and link[0] in (":", "&&"):
        link = link[1:]
    while link and link[-1] in (":", "&&"):
        link = link[:-1]
    recorded = ninja_deps.parse(run(["ninja", "-t", "deps"], cwd=build)[0])
    read = {}
    for name in link:
        if name.endswith(".obj"):
            objects = [name]
        elif name.endswith(".a") and not name.startswith("-") and not os.path.isabs(name):
            folder, base = os.path.split(name)
            objects_dir = os.path.join(folder, "CMakeFiles", re.sub(r"^lib|\.a$", "", base) + ".dir", "")
            objects = [o for o in recorded if o.startswith(objects_dir) and o.endswith(".obj")]
            if not objects:
                raise BuildInfoError(f"Ninja recorded no objects of {name} in {objects_dir}")
        else:
            continue
        for o in objects:
            if o not in recorded:
                raise BuildInfoError(f"Ninja recorded nothing for {o}; build {TARGET} first")
            read[o] = recorded[o]
    return link, [a for a in link if a.startswith("-l")], read


def driver_command(link, compiler):
    """The words that start the compiler driver in a link command: the driver
    alone, or a launcher and the driver it is handed, which may run another."""
    target = os.path.realpath(compiler)
    for i, word in enumerate(link):
        if word.startswith("-"):
            break
        if os.path.realpath(on_path(word)) == target:
            return link[:i + 1]
    raise BuildInfoError(f"the link command does not run {compiler}")


def real_driver(driver):
    """The driver that really runs behind a launcher, as it reports itself."""
    _, err = run([*driver, "-v"])
    match = re.search(r"^COLLECT_GCC=(\S+)", err, re.M)
    if not match:
        raise BuildInfoError(f"{' '.join(driver)} -v names no driver")
    return on_path(match.group(1))


def linked_files(build, link, driver, rsp_libraries):
    """Startup objects and libraries that the driver passes to the linker, and the linker's helpers."""
    flags, skip = [], False
    for arg in link[len(driver):]:
        if skip:
            skip = False
        elif arg == "-o":
            skip = True
        elif arg.startswith("-") and not arg.startswith(("-Wl,--out-implib", "-Wl,--whole-archive",
                                                         "-Wl,--no-whole-archive")):
            flags.append(arg)
    # -### prints the commands without running them; the inputs need not exist.
    _, commands = run([*driver, *flags, *rsp_libraries, "-###", "-o", "probe.exe", "probe.obj"], cwd=build)
    collect = next((shlex.split(line) for line in commands.splitlines()
                    if line.strip() and os.path.basename(shlex.split(line)[0]) == "collect2"), None)
    if collect is None:
        raise BuildInfoError(f"{' '.join(driver)} -### shows no link step")
    files = [("link-time optimiser", collect[0])]
    search, names = [], []
    for i, arg in enumerate(collect):
        if arg == "-plugin":
            files.append(("link-time optimiser", collect[i + 1]))
        elif arg.startswith("-plugin-opt=") and os.path.isabs(arg.split("=", 1)[1]):
            files.append(("link-time optimiser", arg.split("=", 1)[1]))
        elif arg.startswith("-L"):
            search.append(arg[2:])
        elif arg.startswith("-l"):
            names.append(arg[2:])
        elif arg.endswith(".o") and os.path.isabs(arg):
            files.append(("startup objects", arg))
    # -Bstatic: the linker takes lib<name>.a only (an import library is a .a too).
    for name in sorted(set(names)):
        path = next((os.path.join(d, f"lib{name}.a") for d in search if os.path.isfile(os.path.join(d, f"lib{name}.a"))), None)
        if path is None:
            raise BuildInfoError(f"lib{name}.a is not in the linker's search path")
        files.append(("runtime and import libraries", path))
    for prog, label in (("ld", "linker"), ("lto-wrapper", "link-time optimiser"), ("lto1", "link-time optimiser")):
        out, _ = run([*driver, f"-print-prog-name={prog}"])
        files.append((label, on_path(out.strip())))
    return files


def resource_preprocessor(windres):
    """windres picks its C preprocessor by its own name; ask it which one."""
    with tempfile.TemporaryDirectory() as scratch:
        script = os.path.join(scratch, "probe.rc")
        with open(script, "w", encoding="ascii") as f:
            f.write('1 RCDATA { "probe" }\n')
        _, err = run([windres, "--verbose", "-i", script, "-O", "coff", "-o", os.path.join(scratch, "probe.res")])
    match = re.search(r"Using `(\S+)", err)
    if not match:
        raise BuildInfoError(f"{windres} --verbose names no preprocessor")
    return on_path(match.group(1))


def used_files(root, build, cache):
    """(what it is, path) of every file outside the tree that shapes the zip's bytes."""
    cxx = compiler_settings(build, "CXX")
    link, rsp_libraries, read = link_inputs(build)
    # The target compiles and links through the same launcher, if it has one.
    driver = driver_command(link, cxx["CMAKE_CXX_COMPILER"])
    files = [("C++ compiler", real_driver(driver))]
    out, _ = run([*driver, "-print-prog-name=cc1plus"])
    files.append(("C++ compiler", out.strip()))
    out, _ = run([*driver, "-print-prog-name=as"])
    files.append(("assembler", on_path(out.strip())))

    if any(name.endswith(".c.obj") for name in read):
        c = compiler_settings(build, "C")
        files.append(("C compiler", c["CMAKE_C_COMPILER"]))
        out, _ = run([c["CMAKE_C_COMPILER"], "-print-prog-name=cc1"])
        files.append(("C compiler", out.strip()))
    files += linked_files(build, link, driver, rsp_libraries)
    for key in ("CMAKE_AR", "CMAKE_RANLIB"):
        if cache.get(key):
            files.append(("archiver", cache[key]))

    windres = on_path(compiler_settings(build, "RC")["CMAKE_RC_COMPILER"])
    files.append(("resource compiler", windres))
    files.append(("resource preprocessor", resource_preprocessor(windres)))

    ours = tuple(os.path.join(os.path.realpath(d), "") for d in (root, build))
    headers = set()
    for name in sorted(read):
        for path in read[name]:
            if os.path.isabs(path) and not os.path.realpath(path).startswith(ours):
                headers.add(os.path.normpath(path))
    files += [("headers", path) for path in sorted(headers)]

    files.append(("CMake", cache["CMAKE_COMMAND"]))
    files.append(("CMake's modules", os.path.join(cache["CMAKE_ROOT"], "Modules", "CMakeCXXInformation.cmake")))
    files.append(("Python", sys.executable))
    files.append(("Python's zipfile", zipfile.__file__))
    if getattr(zlib, "__file__", None):
        files.append(("Python's zlib module", zlib.__file__))
    files += [("zlib", path) for path in loaded_zlib()]
    return files


def loaded_zlib():
    """The zlib library mapped into this process; none when it is linked into Python."""
    try:
        with open("/proc/self/maps", encoding="utf-8") as f:
            paths = {line.split(None, 5)[5].strip() for line in f if len(line.split(None, 5)) == 6}
    except OSError:
        return []
    return sorted(p for p in paths if re.match(r"libz\.so", os.path.basename(p)))


def merged_usr_aliases(paths):
    """Each path, then its other name under a merged /usr: a package may list
    /lib/x/libz.so.1 while the loader maps /usr/lib/x/libz.so.1."""
    out = list(paths)
    for path in paths:
        match = re.match(r"^(/usr)?(/(?:s?bin|lib[^/]*)/.*)$", path)
        if match:
            out.append(match.group(2) if match.group(1) else "/usr" + match.group(2))
    return list(dict.fromkeys(out))


def owners(paths):
    """{path: sorted package names} from dpkg; a path no package owns is left out."""
    try:
        result = subprocess.run(["dpkg-query", "-S", *sorted(paths)], capture_output=True, text=True, check=False)
    except FileNotFoundError:
        return {}
    found = {}
    for line in result.stdout.splitlines():
        if line.startswith("diversion ") or ": " not in line:
            continue
        packages, path = line.split(": ", 1)
        found[path] = sorted(p.strip() for p in packages.split(","))
    return found


def versions(packages):
    if not packages:
        return {}
    out, _ = run(["dpkg-query", "-W", "-f", "${binary:Package}\t${Version}\n", *sorted(packages)])
    listed = {}
    for line in out.splitlines():
        if "\t" in line:
            name, version = line.split("\t", 1)
            # Multi-Arch: same packages come back as name:arch, whichever way they were asked for.
            listed[name] = listed[name.split(":")[0]] = version
    return {p: listed.get(p, "?") for p in packages}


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
    try:
        arch, _ = run(["dpkg", "--print-architecture"])
        name += f", {arch.strip()}"
    except (BuildInfoError, FileNotFoundError):
        pass
    return name


def describe(root, build, version, zip_name, stamp):
    cache = read_cache(build)
    files = used_files(root, build, cache)
    # The path as the build named it and the file its links lead to: both
    # /usr/bin/python3 and the python3.11 it points at belong to packages, while
    # a link made by update-alternatives belongs to none.
    candidates = {path: merged_usr_aliases([os.path.normpath(path), os.path.realpath(path)]) for _, path in files}
    owned = owners({c for pair in candidates.values() for c in pair})
    roles, unowned = {}, {}
    for label, path in files:
        packages = sorted({p for c in candidates[path] for p in owned.get(c, [])})
        if not packages:
            unowned.setdefault(label, set()).add(os.path.realpath(path))
            continue
        for package in packages:
            roles.setdefault(package, set()).add(label)
    # Holds only documents, but it is the compilers' common base and carries their version.
    if any(re.match(r"g(cc|\+\+)-mingw-w64-", p) for p in roles):
        base = versions(["gcc-mingw-w64-base"]) if shutil.which("dpkg-query") else {}
        if base.get("gcc-mingw-w64-base", "?") != "?":
            roles.setdefault("gcc-mingw-w64-base", set()).add("the compilers' common base")
    listed = versions(roles)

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
        "Packages that own the files the build used (dpkg-query):",
    ]
    width = max((len(p) for p in roles), default=0)
    vwidth = max((len(v) for v in listed.values()), default=0)
    for package in sorted(roles):
        lines.append(f"  {package:<{width}}  {listed[package]:<{vwidth}}  {', '.join(sorted(roles[package]))}")
    if unowned:
        lines += ["", "Used, but from no package; set these up by hand, in the versions above:"]
        for label in sorted(unowned):
            for path in sorted(unowned[label]):
                lines.append(f"  {label}: {path}")
    lines += ["", "To install the packages:",
              "  apt-get install " + " ".join(f"{p}={listed[p]}" for p in sorted(roles))]
    return "\n".join(lines) + "\n"


if __name__ == "__main__":
    if len(sys.argv) != 6:
        sys.exit(__doc__.strip().splitlines()[-1])
    try:
        stamp_arg = tuple(int(v) for v in sys.argv[5].split(","))
        sys.stdout.write(describe(*sys.argv[1:5], stamp_arg))
    except BuildInfoError as e:
        sys.exit(f"buildinfo: {e}")
