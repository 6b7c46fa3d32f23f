#!/usr/bin/env python3
"""What scripts/lint.py hands each lint tool, against a small tree and compile
database of its own: which files are ours, how the database is split, the
order, the merged report and the tests made from it."""
import contextlib
import importlib.util
import io
import json
import os
import sys
import tempfile

sys.dont_write_bytecode = True
here = os.path.dirname(os.path.abspath(__file__))
found = importlib.util.spec_from_file_location("lint", os.path.join(here, "..", "..", "scripts", "lint.py"))
lint = importlib.util.module_from_spec(found)
found.loader.exec_module(lint)

failures = []


def check(name, got, expected):
    if got != expected:
        failures.append("FAILED: %s:\n  got      %r\n  expected %r" % (name, got, expected))


def write(path, text=""):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)


with tempfile.TemporaryDirectory() as tmp:
    root, build = os.path.join(tmp, "src"), os.path.join(tmp, "src", "build")
    for name in ["a.cpp", "a.h", "lib/b.cpp", "lib/b.h", "lib/new.cpp", "tool.py", "lib/x.txt",
                 ".git/g.cpp", "third_party/t.cpp", "external/e.cpp", "vendor/v.cpp", "build-other/o.cpp",
                 "out/CMakeCache.txt", "out/gen.cpp", "build/CMakeCache.txt"]:
        write(os.path.join(root, name))
    write(os.path.join(build, "inc.rsp"), "-I%s/lib @more.rsp" % root)
    write(os.path.join(build, "more.rsp"), "-isystem /usr/include -I../lib")
    entry = lambda file, args: {"directory": build, "file": file, "command": " ".join(args)}  # noqa: E731
    database = [
        entry(root + "/a.cpp", ["g++", "-DA", "-D", "B=1", "@inc.rsp", "-o", "CMakeFiles/one.dir/a.o", "-c", root + "/a.cpp"]),
        # The same unit for another target: analysed once.
        entry(root + "/a.cpp", ["g++", "-DA", "-D", "B=1", "@inc.rsp", "-o", "CMakeFiles/two.dir/a.o", "-c", root + "/a.cpp"]),
        # Another definition: analysed again, cppcheck keeps the first target's flags.
        entry(root + "/a.cpp", ["g++", "-DA", "-D", "B=1", "-DTRACE", "@inc.rsp", "-oCMakeFiles/three.dir/a.o", "-c", root + "/a.cpp"]),
        entry("../lib/b.cpp", ["g++", "-DA", "-I", root, "-o", "b.o", "-c", "../lib/b.cpp"]),
        entry("/elsewhere/c.cpp", ["g++", "-DA", "-o", "c.o", "-c", "/elsewhere/c.cpp"]),
    ]
    write(os.path.join(build, "compile_commands.json"), json.dumps(database))

    check("our C++ files: not in .git, third-party trees or build folders",
          [os.path.relpath(p, root) for p in lint.sources(root, (".cpp", ".h"))],
          ["a.cpp", "a.h", "lib/b.cpp", "lib/b.h", "lib/new.cpp"])
    check("our Python programs", [os.path.relpath(p, root) for p in lint.sources(root, (".py",))], ["tool.py"])
    check("response files expanded, nested, from the entry's folder",
          lint.expand(["g++", "@inc.rsp", "-c"], build),
          ["g++", "-I%s/lib" % root, "-isystem", "/usr/include", "-I../lib", "-c"])
    check("the object file left out", lint.without_output(["g++", "-o", "x.o", "-ox.o", "-O2", "-c", "a"]),
          ["g++", "-O2", "-c", "a"])
    check("definitions, and include paths in the tree only",
          lint.definitions_and_includes(["-DA", "-D", "B", "-I", "../lib", "-isystem/usr/include",
                                         "-isystem", root, "-O2"], build, root),
          (["-DA", "-DB"], ["-I" + root + "/lib", "-I" + root]))

    units, groups, unbuilt, _ = lint.split(root, build)
    check("clang-tidy's units: one for each way a file is compiled, ours only",
          [(os.path.relpath(p, root), "-DTRACE" in e["command"]) for p, e in units],
          [("a.cpp", False), ("a.cpp", True), ("lib/b.cpp", False)])
    check("cppcheck's groups: each file once, with its first target's definitions and our include paths",
          sorted((k, [os.path.relpath(p, root) for p in v]) for k, v in groups.items()),
          sorted([((("-DA", "-DB=1"), ("-I" + root + "/lib", "-I" + root + "/lib")), ["a.cpp"]),
                  ((("-DA",), ("-I" + root,)), ["lib/b.cpp"]),
                  ((("-DA",), ("-I" + root, "-I" + root + "/lib")), ["lib/new.cpp"])]))
    check("a .cpp in no target", [os.path.relpath(p, root) for p in unbuilt], ["lib/new.cpp"])

    # lib/b.cpp compiled by three targets from folders of their own, with
    # other include paths: the build's dependency files show whether the same
    # headers of ours were found through them (system ones do not count).
    alike = []
    for sub, deps in (("b", "lib/b.h /usr/include/x.h"), ("same", "lib/b.h /usr/include/y.h"), ("other", "a.h")):
        folder = os.path.join(build, sub)
        write(os.path.join(folder, "b.o.d"), "b.o: %s/lib/b.cpp \\\n %s\n" % (
            root, " ".join(d if d.startswith("/") else root + "/" + d for d in deps.split())))
        alike.append({"directory": folder, "file": root + "/lib/b.cpp",
                      "command": "g++ -DA -I%s/%s -o b.o -c %s/lib/b.cpp" % (root, sub, root)})
    write(os.path.join(build, "compile_commands.json"), json.dumps(alike))
    check("compiled alike through other include paths, the same headers of ours found: analysed once",
          [e["directory"] for _, e in lint.split(root, build)[0]], [build + "/b", build + "/other"])
    # The same from Ninja's log, which keeps the dependency files in place of
    # them: a stand-in ninja prints each folder's record as `ninja -t deps` does.
    bin_dir = os.path.join(tmp, "bin")
    write(os.path.join(bin_dir, "ninja"), '#!/bin/sh\n[ "$*" = "-t deps" ] && cat ninja-deps\n')
    os.chmod(os.path.join(bin_dir, "ninja"), 0o755)
    os.environ["PATH"] = bin_dir + os.pathsep + os.environ["PATH"]
    for entry in alike:
        with open(os.path.join(entry["directory"], "b.o.d")) as f:
            deps = f.read().split(": ", 1)[1].replace("\\\n", " ").split()
        os.remove(os.path.join(entry["directory"], "b.o.d"))
        write(os.path.join(entry["directory"], "build.ninja"))
        write(os.path.join(entry["directory"], "ninja-deps"),
              "b.o: #deps %d, deps mtime 1 (VALID)\n" % len(deps) + "".join("    %s\n" % d for d in deps) + "\n")
    check("the same, with the headers from Ninja's log", [e["directory"] for _, e in lint.split(root, build)[0]],
          [build + "/b", build + "/other"])
    write(os.path.join(build, "compile_commands.json"), json.dumps(database))

    write(os.path.join(build, "lint-times", "one"), "2.50 %s/a.cpp\n9.00 %s/a.cpp\n" % (root, root))
    write(os.path.join(build, "lint-times", "two"), "4.00 %s/lib/b.cpp\n" % root)
    check("the slowest unit of each file counts", lint.read_times(build),
          {root + "/a.cpp": 9.0, root + "/lib/b.cpp": 4.0})
    check("the slowest first, files not timed yet before all",
          [os.path.relpath(p, root) for p in lint.ordered_files(units, {root + "/lib/b.cpp": 1.0})],
          ["a.cpp", "lib/b.cpp"])
    check("the slowest first", [os.path.relpath(p, root) for p in lint.ordered_files(units, lint.read_times(build))],
          ["a.cpp", "lib/b.cpp"])

    work = os.path.join(tmp, "work")
    os.mkdir(work)
    lint.plan(root, build, work)
    with open(os.path.join(work, "tidy-units")) as f:
        numbered = [line.split(" ", 1) for line in f.read().splitlines()]
    check("each unit numbered, in the order of its file", [(n, os.path.relpath(p, root)) for n, p in numbered],
          [("000", "a.cpp"), ("001", "a.cpp"), ("002", "lib/b.cpp")])
    with open(os.path.join(work, "tidy", "001", "compile_commands.json")) as f:
        check("each unit's database holds it alone", json.load(f), [units[1][1]])
    with open(os.path.join(work, "cppcheck", "002.args")) as f, open(os.path.join(work, "cppcheck", "002.files")) as g:
        check("cppcheck's options, NUL-separated, beside their files", (f.read(), g.read()),
              ("-DA\0-DB=1\0-I%s/lib\0-I%s/lib\0" % (root, root), root + "/a.cpp\n"))

    out = os.path.join(tmp, "tests.cmake")
    lint.tests(root, build, out)
    with open(out) as f:
        made = f.read().splitlines()
    check("a test per unit, named by its target where a file has several, then one for each other tool",
          [line.split("[==[")[1].split("]==]")[0] for line in made if line.startswith("add_test")],
          ["lint_tidy:a.cpp@one", "lint_tidy:a.cpp@three", "lint_tidy:lib/b.cpp",
           "lint_cppcheck", "lint_format", "lint_python"])
    check("each a core of the cpu resource, the slowest file costed highest",
          [line.split("COST ")[1] for line in made if line.startswith("set_tests_properties")][:3],
          ["1009 RESOURCE_GROUPS cpu:1)", "1009 RESOURCE_GROUPS cpu:1)", "1004 RESOURCE_GROUPS cpu:1)"])
    check("cppcheck costed above every clang-tidy test, the other tools below",
          [line.split("COST ")[1] for line in made if line.startswith("set_tests_properties")][3:],
          ["1010 RESOURCE_GROUPS cpu:1)", "1000 RESOURCE_GROUPS cpu:1)", "1000 RESOURCE_GROUPS cpu:1)"])
    unit = os.path.join(build, "lint-units", "001")
    with open(os.path.join(unit, "file")) as f, open(os.path.join(unit, "id")) as g:
        check("a unit's file and the name of its times, the same from run to run", (f.read(), g.read()),
              (root + "/a.cpp\n", (root + "/a.cpp").replace("/", "_") + "@three\n"))

    tidy = os.path.join(work, "tidy")
    block = "/s/x.h:3:1: warning: w [check]\n  code\n  ^\n"
    write(os.path.join(tidy, "000.out"), block + "2 warnings generated.\n/s/a.cpp:1:1: error: e [c2]\n")
    write(os.path.join(tidy, "001.out"), "1 warning and 1 error generated.\n" + block)
    report = io.StringIO()
    with contextlib.redirect_stdout(report):
        lint.report(work)
    check("a header's finding once, the compiler's counts left out", report.getvalue(),
          block + "/s/a.cpp:1:1: error: e [c2]\n")

for failure in failures:
    print(failure)
if not failures:
    print("lint.py: all checks passed")
sys.exit(1 if failures else 0)
