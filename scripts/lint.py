#!/usr/bin/env python3
"""What scripts/lint.sh runs its tools on, and how their reports are merged.

  lint.py plan ROOT BUILD WORK   split the build's compile database for the tools
  lint.py tests ROOT BUILD OUT   write the CTest file that makes each part a test,
                                 and each unit's database in BUILD/lint-units
  lint.py report WORK            clang-tidy's reports in WORK/tidy, without repeats

The plan, in WORK:
  tidy/NNN/                       one translation unit each (lint.py write_unit);
                                  a file that targets compile alike is analysed once
  tidy-units                      "NNN FILE" lines, the slowest last time first
  cppcheck/NNN.args, .files       cppcheck's groups: definitions and include paths
  format-files, python-files      what clang-format and pyflakes read
  unbuilt, count                  .cpp files in no target; how many files in all
"""
import glob
import json
import os
import re
import shlex
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import ninja_deps  # noqa: E402

SKIP_NAMES = {".git", "third_party", "external", "vendor"}


def is_build_dir(path):
    return os.path.exists(os.path.join(path, "CMakeCache.txt"))


def sources(root, endings):
    """Every file of ours with one of the endings: not in .git, not in any
    configured build folder (the default one, private ones, generated files),
    not in third-party trees."""
    found = []
    for dirpath, dirnames, filenames in os.walk(root):
        dirnames[:] = sorted(d for d in dirnames
                             if d not in SKIP_NAMES and not d.startswith("build")
                             and not is_build_dir(os.path.join(dirpath, d)))
        found += [os.path.join(dirpath, f) for f in sorted(filenames) if f.endswith(endings)]
    return found


def expand(args, directory):
    """The arguments with each @file replaced by what it holds."""
    out = []
    for a in args:
        if a.startswith("@"):
            with open(os.path.join(directory, a[1:])) as f:
                out += expand(shlex.split(f.read()), directory)
        else:
            out.append(a)
    return out


def without_output(args):
    """The arguments but the object file, which does not change what is read."""
    out, i = [], 0
    while i < len(args):
        if args[i] == "-o":
            i += 2
            continue
        if not args[i].startswith("-o"):
            out.append(args[i])
        i += 1
    return out


def without_include_paths(args):
    """The arguments but the include paths."""
    out, i = [], 0
    while i < len(args):
        if args[i] in ("-I", "-isystem", "-iquote"):
            i += 2
            continue
        if not args[i].startswith(("-I", "-isystem", "-iquote")):
            out.append(args[i])
        i += 1
    return out


def output_of(args):
    for i, a in enumerate(args):
        if a == "-o" and i + 1 < len(args):
            return args[i + 1]
        if a.startswith("-o") and len(a) > 2:
            return a[2:]
    return None


def headers_read(args, directory, root):
    """The files of ours that the last build of the unit read, from the
    compiler's dependency file beside its object; None when there is none
    yet. A header of ours that hid a system one would be among them; the
    system headers themselves clang-tidy takes from its own options, the
    same for every unit, whichever compiler built it."""
    output = output_of(args)
    if output is None:
        return None
    try:
        with open(os.path.join(directory, output + ".d")) as f:
            text = f.read()
    except OSError:
        # Ninja reads the file into its own log and deletes it.
        deps = ninja_dependencies(directory).get(os.path.normpath(output))
        if deps is None:
            return None
    else:
        text = text.replace("\\\n", " ").replace("\\ ", "\0")
        deps = [d.replace("\0", " ") for d in text.partition(": ")[2].split()]
    paths = (os.path.normpath(os.path.join(directory, d)) for d in deps)
    return frozenset(p for p in paths if p.startswith(root + os.sep))


NINJA_DEPENDENCIES = {}


def ninja_dependencies(directory):
    """{object: the files it was compiled from} that Ninja recorded in a build
    folder of its own; empty for any other folder, or before a build."""
    if directory not in NINJA_DEPENDENCIES:
        found = {}
        if os.path.isfile(os.path.join(directory, "build.ninja")) and shutil.which("ninja"):
            run = subprocess.run(["ninja", "-t", "deps"], cwd=directory, capture_output=True, text=True, check=False)
            if run.returncode == 0:
                found = ninja_deps.parse(run.stdout)
        NINJA_DEPENDENCIES[directory] = found
    return NINJA_DEPENDENCIES[directory]


def definitions_and_includes(args, directory, root):
    """The -D definitions, and the include paths inside the tree as -I."""
    defines, includes, i = [], [], 0
    while i < len(args):
        a = args[i]
        if a in ("-I", "-isystem", "-D") and i + 1 < len(args):
            a, i = a + args[i + 1], i + 1
        if a.startswith("-D"):
            defines.append(a)
        for prefix in ("-isystem", "-I"):
            if a.startswith(prefix):
                d = os.path.normpath(os.path.join(directory, a[len(prefix):]))
                if d.startswith(root + os.sep) or d == root:
                    includes.append("-I" + d)
                break
        i += 1
    return defines, includes


def read_times(build):
    """Seconds that clang-tidy took on each file last time: its slowest unit,
    as its units run side by side."""
    took = {}
    for name in glob.glob(os.path.join(build, "lint-times", "*")):
        try:
            with open(name) as f:
                for line in f:
                    seconds, _, path = line.rstrip("\n").partition(" ")
                    took[path] = max(took.get(path, 0.0), float(seconds))
        except (OSError, ValueError):
            pass
    return took


def split(root, build):
    """The tools' work: clang-tidy's units as (file, entry), cppcheck's groups
    as {(definitions, includes): files}, the unbuilt .cpp files, all sources.
    cppcheck gets our include paths only: it reads no system or GoogleTest
    headers, its library files describe those APIs instead. Its groups go to
    it on its command line: it drops a string-valued definition given in a
    compile database's "arguments", and cannot parse one with a blank in its
    "command"."""
    all_sources = sources(root, (".cpp", ".h"))
    ours = set(all_sources)
    with open(os.path.join(build, "compile_commands.json")) as f:
        database = json.load(f)

    units, compiled, seen, groups, common = [], set(), set(), {}, None
    for entry in database:
        path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
        if path not in ours:
            continue
        args = expand(entry.get("arguments") or shlex.split(entry["command"]), entry["directory"])
        # Targets that compile a file alike give clang-tidy the same input, so
        # the same findings: the same flags and either the same include paths,
        # read from the same folder, or, as the build's dependency files show,
        # the same headers of ours found through theirs.
        headers = headers_read(args, entry["directory"], root)
        if headers is None:
            key = (path, entry["directory"], tuple(without_output(args)))
        else:
            key = (path, tuple(without_include_paths(without_output(args))), headers)
        if key in seen:
            continue
        seen.add(key)
        units.append((path, entry))
        # cppcheck reads each file once, with its first target's flags.
        if path in compiled:
            continue
        compiled.add(path)
        defines, includes = definitions_and_includes(args, entry["directory"], root)
        groups.setdefault((tuple(defines), tuple(includes)), []).append(path)
        common = set(defines) if common is None else common & set(defines)

    # A .cpp that no target builds yet still gets cppcheck, with the definitions
    # every target shares and all of our folders on the include path.
    header_dirs = sorted({os.path.dirname(p) for p in all_sources if p.endswith(".h")})
    unbuilt = [p for p in all_sources if p.endswith(".cpp") and p not in compiled]
    for path in unbuilt:
        groups.setdefault((tuple(sorted(common or [])), tuple("-I" + d for d in header_dirs)), []).append(path)
    return units, groups, unbuilt, all_sources


def ordered_files(units, took):
    """The analysed files, the slowest last time first (unknown ones before
    all), so that the slowest does not start near the end and run on alone."""
    files = list(dict.fromkeys(path for path, _ in units))
    return sorted(files, key=lambda p: -took.get(p, float("inf")))


def write_lines(path, lines):
    with open(path, "w") as f:
        f.write("".join(line + "\n" for line in lines))


def write_unit(folder, path, entry):
    """A unit's folder: its database, the file it analyses, and a name for
    its times that stays the same from run to run."""
    os.makedirs(folder)
    with open(os.path.join(folder, "compile_commands.json"), "w") as f:
        json.dump([entry], f)
    write_lines(os.path.join(folder, "file"), [path])
    write_lines(os.path.join(folder, "id"), [path.replace("/", "_") + "@" + target_of(entry)])


def plan(root, build, work):
    units, groups, unbuilt, all_sources = split(root, build)
    order = {p: n for n, p in enumerate(ordered_files(units, read_times(build)))}
    numbered = []
    for n, (path, entry) in enumerate(sorted(units, key=lambda u: order[u[0]])):
        write_unit(os.path.join(work, "tidy", "%03d" % n), path, entry)
        numbered.append("%03d %s" % (n, path))
    write_lines(os.path.join(work, "tidy-units"), numbered)
    os.makedirs(os.path.join(work, "cppcheck"))
    for n, ((defines, includes), paths) in enumerate(sorted(groups.items())):
        with open(os.path.join(work, "cppcheck", "%03d.args" % n), "w") as f:
            f.write("".join(a + "\0" for a in defines + includes))
        write_lines(os.path.join(work, "cppcheck", "%03d.files" % n), paths)
    write_lines(os.path.join(work, "unbuilt"), [os.path.relpath(p, root) for p in unbuilt])
    write_lines(os.path.join(work, "format-files"), all_sources)
    write_lines(os.path.join(work, "python-files"), sources(root, (".py",)))
    with open(os.path.join(work, "count"), "w") as f:
        f.write(str(len(all_sources)))


def cmake_quote(text):
    return "[==[" + text + "]==]"


def target_of(entry):
    """The CMake target that the entry's object file belongs to."""
    found = re.search(r"CMakeFiles/([^/ ]+)\.dir/", entry.get("command") or " ".join(entry.get("arguments", [])))
    return found.group(1) if found else "?"


def tests(root, build, out):
    """One test for clang-tidy on each translation unit, one each for
    cppcheck, clang-format and pyflakes, so that they run beside the other
    tests. Each unit's database is written here, once, before any test runs.
    A lint test takes a core of CTest's "cpu" resource, which with-wine.sh
    offers as many times as there are cores: the tests under Wine, which wait
    more than they compute, take no core of it, and run beside. The slowest
    go first: CTest starts the higher cost first until it has timed the tests
    itself."""
    units, _, _, _ = split(root, build)
    took = read_times(build)
    lint = os.path.join(root, "scripts", "lint.sh")
    folder = os.path.join(build, "lint-units")
    shutil.rmtree(folder, ignore_errors=True)
    lines = []

    def add(name, part, cost):
        lines.append("add_test(%s bash %s --part %s %s)" % (
            cmake_quote(name), cmake_quote(lint), cmake_quote(part), cmake_quote(build)))
        lines.append("set_tests_properties(%s PROPERTIES LABELS lint SKIP_RETURN_CODE 77 TIMEOUT 900 "
                     "COST %d RESOURCE_GROUPS cpu:1)" % (cmake_quote(name), cost))

    order = {p: n for n, p in enumerate(ordered_files(units, took))}
    highest = 1000
    for n, (path, entry) in enumerate(sorted(units, key=lambda u: order[u[0]])):
        unit = os.path.join(folder, "%03d" % n)
        write_unit(unit, path, entry)
        name = "lint_tidy:" + os.path.relpath(path, root)
        if sum(1 for p, _ in units if p == path) > 1:
            name += "@" + target_of(entry)
        cost = int(1000 + took.get(path, 100))
        highest = max(highest, cost)
        add(name, "tidy:" + unit, cost)
    # cppcheck before all: without its cache, in a new build folder, it takes
    # as long as the slowest file's clang-tidy, and started last it would run
    # on alone at the end.
    add("lint_cppcheck", "cppcheck", highest + 1)
    add("lint_format", "format", 1000)
    add("lint_python", "python", 1000)
    write_lines(out, lines)


DIAGNOSTIC = re.compile(r"^\S.*:\d+:\d+: (warning|error): ")
SUMMARY = re.compile(r"^\d+ (warning|error)s? (and \d+ errors? )?generated")


def report(work):
    """Each diagnostic once: a header's findings come once per file that
    includes it."""
    seen, blocks = set(), []
    for path in sorted(glob.glob(os.path.join(work, "tidy", "*.out"))):
        block = None
        with open(path, errors="replace") as f:
            for line in f:
                if DIAGNOSTIC.match(line):
                    block = [line]
                    blocks.append(block)
                elif block is not None and not SUMMARY.match(line):
                    block.append(line)
    for block in blocks:
        text = "".join(block)
        if text not in seen:
            seen.add(text)
            sys.stdout.write(text)


def main(argv):
    command, args = argv[1], argv[2:]
    if command == "plan":
        plan(os.path.abspath(args[0]), os.path.abspath(args[1]), args[2])
    elif command == "tests":
        tests(os.path.abspath(args[0]), os.path.abspath(args[1]), args[2])
    elif command == "report":
        report(args[0])
    else:
        sys.exit("lint.py: unknown command " + command)


if __name__ == "__main__":
    main(sys.argv)
