#!/usr/bin/env bash
# Static checks over our own code: clang-tidy with the checks in .clang-tidy,
# cppcheck, clang-format's layout from .clang-format, and pyflakes on the
# Python programs. Fails on any finding; prints one line when the tree is
# clean.
#   scripts/lint.sh [--part PART] [BUILD_DIR]   (default: $VARNEL_BUILD_DIR, else ./build)
# PART is one tool's share, as each lint test of CTest runs it (lint.py
# tests): tidy:FOLDER (clang-tidy on the translation unit whose database is
# in FOLDER), cppcheck, format or python. Without it, everything, as `make lint` runs it.
# The build folder gives the compile database (flags and include paths of
# every target). Sources are found in the tree, not in CMake's lists, so a file
# nobody has added to a target yet is still read by cppcheck.
# Exit status 77 means a tool is missing (CTest reports the test as skipped).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
part=all
if [ "${1:-}" = --part ]; then part=${2:?lint: --part needs a part}; shift 2; fi
build=${1:-${VARNEL_BUILD_DIR:-$root/build}}
build=$(cd "$build" 2>/dev/null && pwd) || { echo "lint: no build folder $build (run cmake first)" >&2; exit 1; }
start=$EPOCHREALTIME
runs() { [ "$part" = all ] || [ "${part%%:*}" = "$1" ]; }

clang_tidy=$(command -v clang-tidy-14 || command -v clang-tidy || true)
clang_format=$(command -v clang-format-14 || command -v clang-format || true)
pyflakes=$(command -v pyflakes3 || command -v pyflakes || true)
needed=("$(command -v python3 || true)")
runs tidy && needed+=("$clang_tidy")
runs cppcheck && needed+=("$(command -v cppcheck || true)")
runs format && needed+=("$clang_format")
runs python && needed+=("$pyflakes")
for tool in "${needed[@]}"; do
  if [ -z "$tool" ]; then
    echo "lint: clang-tidy, clang-format, cppcheck, pyflakes and python3 are needed (scripts/setup.sh installs them)" >&2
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

# The split of the compile database for each tool: scripts/lint.py. A
# clang-tidy test is given its unit's database, made when CTest started.
case $part in
  tidy:*)
    mkdir "$work/tidy"
    ln -s "${part#tidy:}" "$work/tidy/unit"
    echo "unit $(cat "$work/tidy/unit/file")" >"$work/tidy-run"
    ;;
  *) python3 "$root/scripts/lint.py" plan "$root" "$build" "$work" ;;
esac

status=0
# clang-tidy parses the code as the cross compiler sees it: the MinGW target,
# and the libstdc++ headers of the -posix GCC, which clang cannot find by
# itself because the GCC version folder is named "12-posix". GCC's own
# include and include-fixed folders are left out: clang brings its own.
if runs tidy; then
  # The C++ compiler is that of the first C++ unit in the database: the first
  # entry may be a resource script's, which windres compiles.
  compiler=$(python3 -c 'import json,shlex,sys; e=next(e for e in json.load(open(sys.argv[1])) if e["file"].endswith((".cpp", ".cc"))); print((e.get("arguments") or shlex.split(e["command"]))[0])' \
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

  # One clang-tidy per translation unit, in parallel; each writes its own
  # report so that nothing interleaves. A header's findings come once per
  # file including it: the reports are merged without repeats. Each unit's
  # time is kept for the order of the next run.
  if [ "$part" = all ]; then cp "$work/tidy-units" "$work/tidy-run"; fi
  export clang_tidy work
  tidy_one() {
    local n=${1%% *} file=${1#* } began=$EPOCHREALTIME
    "$clang_tidy" -p "$work/tidy/$n" "${@:2}" "$file" >"$work/tidy/$n.out" 2>"$work/tidy/$n.err" ||
      echo "$n $file" >>"$work/tidy-failed"
    awk -v a="$began" -v b="$EPOCHREALTIME" -v f="$file" 'BEGIN { printf "%.2f %s\n", b - a, f }' >"$work/tidy/$n.took"
  }
  export -f tidy_one
  xargs -a "$work/tidy-run" -d '\n' -P "$jobs" -I{} bash -c 'tidy_one "$@"' _ {} "${tidy_args[@]}"
  # Each unit's time in a file of its own: the tests of the others write theirs meanwhile.
  mkdir -p "$build/lint-times"
  while read -r n file; do
    mv -f "$work/tidy/$n.took" "$build/lint-times/$(cat "$work/tidy/$n/id")"
  done <"$work/tidy-run"

  if [ -s "$work/tidy-failed" ]; then
    status=1
    python3 "$root/scripts/lint.py" report "$work"
    # A unit that failed without a diagnostic (a crash, a bad database entry).
    while read -r n f; do
      if ! grep -q ': \(warning\|error\): ' "$work/tidy/$n.out"; then echo "lint: clang-tidy failed on $f:"; cat "$work/tidy/$n.err"; fi
    done <"$work/tidy-failed"
    echo "lint: clang-tidy found the above"
  fi
fi

# cppcheck: style is on as well (unread variables, redundant assignments,
# conditions always true, shadowing), less three opinions that are not faults:
# useStlAlgorithm proposes <algorithm> for plain loops; constParameter and
# constVariable want const added, and read HWND and the other handle typedefs
# as pointers to data, proposing types the Win32 API does not take.
# Its cache in the build folder keeps a second run quick; one cache for each
# group, since a run records its file list there.
if runs cppcheck; then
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
fi

# The layout: every file as .clang-format lays it out, built or not.
if runs format; then
  if ! xargs -a "$work/format-files" -P "$jobs" -n 16 "$clang_format" --dry-run --Werror \
      >"$work/format.txt" 2>&1; then
    status=1
    cat "$work/format.txt"
    echo "lint: clang-format would change the above (clang-format -i FILE applies .clang-format)"
  fi
fi

# The Python programs: pyflakes finds names never defined or never used,
# imports unused, and the like.
if runs python; then
  if ! xargs -a "$work/python-files" -d '\n' "$pyflakes" >"$work/python.txt" 2>&1; then
    status=1
    cat "$work/python.txt"
    echo "lint: pyflakes found the above"
  fi
fi

if runs cppcheck && [ -s "$work/unbuilt" ]; then
  echo "lint: in no target yet, so read by cppcheck only: $(paste -sd ' ' "$work/unbuilt")"
fi
took=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.1f", b - a }')
if [ "$status" -eq 0 ]; then
  if [ "$part" = all ]; then
    echo "lint: $(cat "$work/count") files clean under clang-tidy, cppcheck and clang-format, and $(wc -l <"$work/python-files") Python programs under pyflakes, in $took s"
  else
    echo "lint: $part clean in $took s"
  fi
else
  echo "lint: FAILED after $took s"
fi
exit "$status"
