#!/usr/bin/env bash
# Static checks over our own C++: clang-tidy with the checks in .clang-tidy,
# cppcheck, and clang-format's layout from .clang-format. Fails on any
# finding; prints one line when the tree is clean.
#   scripts/lint.sh [BUILD_DIR]    (default: $VARNEL_BUILD_DIR, else ./build)
# The build folder gives the compile database (flags and include paths of
# every target). Sources are found in the tree, not in CMake's lists, so a file
# nobody has added to a target yet is still read by cppcheck.
# Exit status 77 means a tool is missing (CTest reports the test as skipped).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-${VARNEL_BUILD_DIR:-$root/build}}
build=$(cd "$build" 2>/dev/null && pwd) || { echo "lint: no build folder $build (run cmake first)" >&2; exit 1; }
start=$EPOCHREALTIME

clang_tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
clang_format=$(command -v clang-format-14 || command -v clang-format || true)
for tool in "$clang_tidy" "$clang_format" "$(command -v cppcheck || true)" "$(command -v python3 || true)"; do
  if [ -z "$tool" ]; then
    echo "lint: clang-tidy, clang-format, cppcheck and python3 are needed (scripts/setup.sh installs them)" >&2
    exit 77
  fi
done

# CMAKE_EXPORT_COMPILE_COMMANDS is set in the root CMakeLists.txt; a folder
# configured before that only needs CMake to run again.
if [ ! -f "$build/compile_commands.json" ]; then
  cmake -S "$root" -B "$build" >/dev/null
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
jobs=$(nproc 2>/dev/null || echo 2)

# Splits the database into what each tool needs: the project's translation
# units for clang-tidy, and for cppcheck the files grouped by their
# definitions and include paths, ours only (it reads no system or GoogleTest
# headers: its library files describe the Win32 and GoogleTest APIs instead).
# The groups go to cppcheck on its command line: it drops a string-valued
# definition given in a compile database's "arguments", and cannot parse one
# with a blank in its "command".
python3 - "$root" "$build" "$work" <<'EOF'
import json, os, shlex, sys

root, build, work = sys.argv[1:4]

def is_build_dir(path):
    return os.path.exists(os.path.join(path, "CMakeCache.txt"))

# Every .cpp/.h of ours: not in .git, not in any configured build folder (the
# default one, private ones, generated files), not in third-party trees.
skip_names = {".git", "third_party", "external", "vendor"}
sources = []
for dirpath, dirnames, filenames in os.walk(root):
    dirnames[:] = sorted(d for d in dirnames
                         if d not in skip_names and not d.startswith("build")
                         and not is_build_dir(os.path.join(dirpath, d)))
    sources += [os.path.join(dirpath, f) for f in sorted(filenames) if f.endswith((".cpp", ".h"))]
ours = set(sources)

def expand(args, directory):
    out = []
    for a in args:
        if a.startswith("@"):
            path = os.path.join(directory, a[1:])
            with open(path) as f:
                out += expand(shlex.split(f.read()), directory)
        else:
            out.append(a)
    return out

with open(os.path.join(build, "compile_commands.json")) as f:
    database = json.load(f)

tidy, seen, groups, common = [], set(), {}, None
for entry in database:
    path = os.path.normpath(os.path.join(entry["directory"], entry["file"]))
    if path not in ours or path in seen:
        continue
    seen.add(path)
    tidy.append(path)
    args = expand(entry.get("arguments") or shlex.split(entry["command"]), entry["directory"])
    defines, includes, i = [], [], 0
    while i < len(args):
        a = args[i]
        if a in ("-I", "-isystem", "-D"):
            a, i = a + args[i + 1], i + 1
        if a.startswith("-D"):
            defines.append(a)
        for prefix in ("-isystem", "-I"):
            if a.startswith(prefix):
                d = os.path.normpath(os.path.join(entry["directory"], a[len(prefix):]))
                if d.startswith(root + os.sep) or d == root:
                    includes.append("-I" + d)
                break
        i += 1
    groups.setdefault((tuple(defines), tuple(includes)), []).append(path)
    common = set(defines) if common is None else common & set(defines)

# A .cpp that no target builds yet still gets cppcheck, with the definitions
# every target shares and all of our folders on the include path.
header_dirs = sorted({os.path.dirname(p) for p in sources if p.endswith(".h")})
unbuilt = [p for p in sources if p.endswith(".cpp") and p not in seen]
for path in unbuilt:
    groups.setdefault((tuple(sorted(common or [])), tuple("-I" + d for d in header_dirs)), []).append(path)

# The files that took clang-tidy longest last time go first, so that the
# slowest one does not start near the end and run on alone.
took = {}
try:
    with open(os.path.join(build, "lint-tidy-times")) as f:
        for line in f:
            seconds, _, path = line.rstrip("\n").partition(" ")
            took[path] = float(seconds)
except (OSError, ValueError):
    pass
tidy.sort(key=lambda p: -took.get(p, float("inf")))
with open(os.path.join(work, "tidy-files"), "w") as f:
    f.write("".join(p + "\n" for p in tidy))
os.mkdir(os.path.join(work, "cppcheck"))
for n, ((defines, includes), paths) in enumerate(sorted(groups.items())):
    with open(os.path.join(work, "cppcheck", "%03d.args" % n), "w") as f:
        f.write("".join(a + "\0" for a in defines + includes))
    with open(os.path.join(work, "cppcheck", "%03d.files" % n), "w") as f:
        f.write("".join(p + "\n" for p in paths))
with open(os.path.join(work, "unbuilt"), "w") as f:
    f.write("".join(os.path.relpath(p, root) + "\n" for p in unbuilt))
with open(os.path.join(work, "format-files"), "w") as f:
    f.write("".join(p + "\n" for p in sources))
with open(os.path.join(work, "count"), "w") as f:
    f.write(str(len(sources)))
EOF

# clang-tidy parses the code as the cross compiler sees it: the MinGW target,
# and the libstdc++ headers of the -posix GCC, which clang cannot find by
# itself because the GCC version folder is named "12-posix". GCC's own
# include and include-fixed folders are left out: clang brings its own.
compiler=$(python3 -c 'import json,shlex,sys; e=json.load(open(sys.argv[1]))[0]; print((e.get("arguments") or shlex.split(e["command"]))[0])' \
  "$build/compile_commands.json")
# The header filter is a regular expression: the root path with its special
# characters escaped.
root_regex=
for ((i = 0; i < ${#root}; i++)); do
  c=${root:i:1}
  case $c in [.\[\]*^\$\(\)+?{}\|\\]) root_regex+="\\$c" ;; *) root_regex+=$c ;; esac
done
tidy_args=(--quiet "--header-filter=^$root_regex/" --extra-arg=--target=i686-w64-mingw32
  --extra-arg=-Wno-unknown-warning-option --extra-arg=-Wno-error)
while read -r dir; do
  case $dir in */c++|*/c++/*) tidy_args+=("--extra-arg=-isystem$dir") ;; esac
done < <("$compiler" -v -E -x c++ /dev/null 2>&1 >/dev/null | sed -n '/^#include <...> search starts here:/,/^End of search list/{s/^ //p}')

# One clang-tidy per file, in parallel; each writes its own report so that
# nothing interleaves. A header's findings come once per file including it:
# the reports are merged without repeats.
mkdir "$work/tidy"
export clang_tidy build work
tidy_one() {
  out="$work/tidy/$(echo "$1" | tr / _)"
  local began=$EPOCHREALTIME
  "$clang_tidy" -p "$build" "${@:2}" "$1" >"$out.out" 2>"$out.err" || echo "$1" >>"$work/tidy-failed"
  awk -v a="$began" -v b="$EPOCHREALTIME" -v f="$1" 'BEGIN { printf "%.2f %s\n", b - a, f }' >"$out.took"
}
export -f tidy_one
xargs -a "$work/tidy-files" -P "$jobs" -I{} bash -c 'tidy_one "$@"' _ {} "${tidy_args[@]}"
cat "$work"/tidy/*.took >"$build/lint-tidy-times" 2>/dev/null || true

status=0
if [ -s "$work/tidy-failed" ]; then
  status=1
  python3 - "$work" <<'EOF'
import glob, re, sys
work = sys.argv[1]
seen, blocks = set(), []
for path in sorted(glob.glob(work + "/tidy/*.out")):
    block = None
    for line in open(path, errors="replace"):
        if re.match(r"^\S.*:\d+:\d+: (warning|error): ", line):
            block = [line]
            blocks.append(block)
        elif block is not None and not re.match(r"^\d+ (warning|error)s? (and \d+ errors? )?generated", line):
            block.append(line)
for block in blocks:
    text = "".join(block)
    if text not in seen:
        seen.add(text)
        sys.stdout.write(text)
EOF
  # A file that failed without a diagnostic (a crash, a bad database entry).
  while read -r f; do
    out="$work/tidy/$(echo "$f" | tr / _)"
    if ! grep -q ': \(warning\|error\): ' "$out.out"; then echo "lint: clang-tidy failed on $f:"; cat "$out.err"; fi
  done <"$work/tidy-failed"
  echo "lint: clang-tidy found the above"
fi

# cppcheck: style is on as well (unread variables, redundant assignments,
# conditions always true, shadowing), less three opinions that are not faults:
# useStlAlgorithm proposes <algorithm> for plain loops; constParameter and
# constVariable want const added, and read HWND and the other handle typedefs
# as pointers to data, proposing types the Win32 API does not take.
# Its cache in the build folder keeps a second run quick; one cache for each
# group, since a run records its file list there.
: >"$work/cppcheck.txt"
cppcheck_status=0
for group in "$work"/cppcheck/*.args; do
  mapfile -d '' -t options <"$group"
  mapfile -t files <"${group%.args}.files"
  cache="$build/cppcheck-cache/$(printf '%s\0' "${options[@]}" | md5sum | cut -c1-12)"
  mkdir -p "$cache"
  cppcheck --quiet -j "$jobs" --cppcheck-build-dir="$cache" \
    --std=c++20 --language=c++ --platform=win32W --library=windows --library=googletest \
    --enable=warning,performance,portability,style --inline-suppr --error-exitcode=1 \
    --suppress=missingIncludeSystem --suppress=useStlAlgorithm --suppress=constParameter --suppress=constVariable \
    --template='{file}:{line}:{column}: {severity}: {message} [{id}]' \
    "${options[@]}" "${files[@]}" 2>>"$work/cppcheck.txt" || cppcheck_status=1
done
# A header read in several groups reports its findings in each.
if [ "$cppcheck_status" -ne 0 ]; then
  status=1
  awk '!seen[$0]++' "$work/cppcheck.txt"
  echo "lint: cppcheck found the above"
elif [ -s "$work/cppcheck.txt" ]; then
  cat "$work/cppcheck.txt"
fi

# The layout: every file as .clang-format lays it out, built or not.
if ! xargs -a "$work/format-files" -P "$jobs" -n 16 "$clang_format" --dry-run --Werror \
    >"$work/format.txt" 2>&1; then
  status=1
  cat "$work/format.txt"
  echo "lint: clang-format would change the above (clang-format -i FILE applies .clang-format)"
fi

if [ -s "$work/unbuilt" ]; then
  echo "lint: in no target yet, so read by cppcheck only: $(paste -sd ' ' "$work/unbuilt")"
fi
took=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')
if [ "$status" -eq 0 ]; then
  echo "lint: $(cat "$work/count") files clean under clang-tidy, cppcheck and clang-format in $took s"
else
  echo "lint: FAILED after $took s"
fi
exit "$status"
