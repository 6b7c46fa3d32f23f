#!/usr/bin/env bash
# Checks that the build is reproducible: builds the program and the dist zip
# twice, from two copies of the tree in folders with different absolute paths,
# one after the other with a pause between them, with another time zone and
# umask the second time, and compares Varnel.exe, the zip, BUILDINFO and
# SHA256SUMS byte for byte; diffoscope explains a difference. It also fails
# when either build's folder shows up inside an exe.
#   scripts/repro-check.sh
# A copy holds the tracked files and the untracked ones that git does not
# ignore, as they are in the working tree. Only the program is built, without
# the tests. Set VARNEL_REPRO_KEEP=1 to keep the two trees for a closer look,
# VARNEL_REPRO_JOBS to build with fewer jobs than there are cores.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=${VARNEL_REPRO_JOBS:-$(nproc 2>/dev/null || echo 2)}
work=$(mktemp -d "${TMPDIR:-/tmp}/varnel-repro.XXXXXX")
if [ "${VARNEL_REPRO_KEEP:-}" = 1 ]; then
  echo "repro-check: keeping $work"
else
  trap 'rm -rf "$work"' EXIT
fi

copy_tree() {
  mkdir -p "$1"
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do if [ -e "$f" ]; then printf '%s\0' "$f"; fi; done |
    tar --null -T - -cf -) | tar -xf - -C "$1"
}

# build_once TREE: configure, build Varnel and pack the zip in TREE/build.
build_once() {
  local src=$1/src build=$1/build
  copy_tree "$src"
  cmake -S "$src" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$src/cmake/toolchain-mingw-i686.cmake" \
    -DCMAKE_BUILD_TYPE=MinSizeRel -DBUILD_TESTING=OFF >"$1/configure.log" 2>&1 ||
    { cat "$1/configure.log" >&2; return 1; }
  cmake --build "$build" --target dist --parallel "$jobs" >"$1/build.log" 2>&1 ||
    { cat "$1/build.log" >&2; return 1; }
}

# Different lengths too, so that a path that slips in also shifts what follows it.
first=$work/a
second=$work/second-build-in-a-longer-folder
start=$SECONDS
echo "repro-check: first build in $first"
(umask 022 && TZ=UTC build_once "$first")
sleep 3  # time stamps, had they crept in, would now differ
echo "repro-check: second build in $second"
(umask 002 && TZ=Pacific/Kiritimati build_once "$second")

status=0
zip_name=$(cd "$first/build/dist" && ls Varnel-*-win32.zip)
for file in Varnel.exe "dist/$zip_name" dist/BUILDINFO dist/SHA256SUMS; do
  a=$first/build/$file b=$second/build/$file
  if cmp -s "$a" "$b"; then
    echo "repro-check: same bytes: $file ($(stat -c %s "$a") bytes)"
    continue
  fi
  status=1
  report=$work/${file##*/}.diffoscope
  echo "repro-check: DIFFERENT: $file ($(stat -c %s "$a" 2>&1) and $(stat -c %s "$b" 2>&1) bytes)" >&2
  # 1: the files differ, as cmp said. Anything else (a file missing, say)
  # leaves no report, and the remaining files are still compared.
  diffoscope --no-progress --text "$report" "$a" "$b" >/dev/null 2>"$report.err" || true
  if [ -s "$report" ]; then
    echo "  diffoscope's report, whole in $report, begins:" >&2
    head -n 60 "$report" | sed 's/^/    /' >&2
  else
    echo "  diffoscope could not compare them:" >&2
    sed 's/^/    /' "$report.err" >&2
  fi
done

# The build folders, and with them the copies of the tree beneath them, must
# not appear in the exe, as 8-bit or as UTF-16 text.
for tree in "$first" "$second"; do
  if ! python3 -B "$root/scripts/repro_check.py" holds-path "$tree/build/Varnel.exe" "$work"; then
    status=1
  fi
done

if [ "$status" -ne 0 ]; then
  echo "repro-check: FAILED: the two builds differ; both trees are kept in $work" >&2
  trap - EXIT
  exit 1
fi
echo "repro-check: the two builds are identical, byte for byte ($((SECONDS - start)) s)"
