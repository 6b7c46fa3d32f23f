#!/usr/bin/env bash
# Runs the test kit under Wine as a Windows user runs it: unpacked into a
# fresh folder of a fresh 32-bit prefix, started as `wine cmd /c
# run-tests.cmd` from that folder, on one display. It passes when every test
# passed or skipped, the runner's closing line says "N passed, 0 failed" and
# it exited with 0. Then the runner itself: the kit's runner with only a
# planted program (one test passes, one skips, one fails, one crashes, one
# never ends, under a time limit of 5 s) must name the three failures and the
# skip's reason, close with "1 passed, 3 failed" and exit with non-zero. Both unpack into a folder whose name has
# a blank and parentheses, as a second download of the zip gets, and "&",
# "!" and letters that the ANSI code page lacks; the planted one runs with
# another find ahead of the system's on PATH, as Git's or Cygwin's can be.
#   scripts/kit-under-wine.sh [BUILD]   (BUILD: the build folder, build/)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

if [ "${1:-}" != --inside ]; then
  build=$(cd "${1:-$root/build}" && pwd)
  zips=("$build"/varnel-tests-*.zip)
  if [ ! -f "${zips[0]}" ] || [ ${#zips[@]} -ne 1 ]; then
    echo "kit-under-wine: no single kit zip in $build (make test-kit)" >&2
    exit 2
  fi
  planted=$build/tests/kit/kit_planted_failure.exe
  [ -f "$planted" ] || { echo "kit-under-wine: $planted is missing (make test-kit)" >&2; exit 2; }
  work=$(mktemp -d "${TMPDIR:-/tmp}/varnel-kit.XXXXXX")
  trap 'rm -rf "$work"' EXIT
  # A prefix of its own, which with-wine.sh makes, and stops the server of
  # when it returns.
  export WINEPREFIX=$work/prefix
  bash "$root/scripts/with-wine.sh" bash "${BASH_SOURCE[0]}" --inside "$work" "${zips[0]}" "$planted"
  exit
fi

work=$2 zip=$3 planted=$4
name=$(basename "$zip" .zip)
downloads=$WINEPREFIX/drive_c/users/$(id -un)/Downloads
# Wine links the user's Downloads to the XDG folder or else to $HOME: the
# kit would land in the developer's own home, kept from run to run and shared
# by every worktree's run at once. In this prefix it is a folder of its own.
if [ -L "$downloads" ]; then rm -f "$downloads"; fi
mkdir -p "$downloads"
case $(cd "$downloads" && pwd -P) in
  "$(cd "$WINEPREFIX" && pwd -P)"/*) ;;
  *) echo "kit-under-wine: $downloads lies outside the prefix" >&2; exit 2 ;;
esac

# Unpacks the kit into a fresh folder and runs it there; the runner's output
# goes to OUT and its exit status to the variable `status`.
# A runner that never returns (a time limit that did not work) fails the run
# after an hour for the kit, after two minutes for the planted program.
run_kit() { # FOLDER OUT [PLANT] (WINEPATH: folders ahead of PATH)
  local folder=$downloads/$1 out=$2 limit=3600
  [ -n "${3:-}" ] && limit=120
  mkdir -p "$folder"
  (cd "$folder" && cmake -E tar xf "$zip")
  if [ -n "${3:-}" ]; then
    cp "$3" "$folder/$name/tests/"
    printf 'tests\\%s *\r\n' "$(basename "$3")" >"$folder/$name/tests/programs.txt"
  fi
  status=0
  (cd "$folder/$name" && timeout "$limit" wine cmd /c run-tests.cmd) >"$out" 2>&1 || status=$?
  tr -d '\r' <"$out" >"$out.lf" && mv "$out.lf" "$out"
}

closing() { grep -E '^[0-9]+ passed, [0-9]+ failed$' "$1" | tail -n 1; }

started=$(date +%s)
run_kit 'kit (1) & Ωж!' "$work/kit.txt"
seconds=$(($(date +%s) - started))
sed 's/^/  /' "$work/kit.txt"
echo "kit-under-wine: $(closing "$work/kit.txt") in ${seconds} s, exit status $status"
ok=true
if [ "$status" -ne 0 ] || ! closing "$work/kit.txt" | grep -qE ' 0 failed$' ||
   [ "$(tail -n 1 "$work/kit.txt")" != "$(closing "$work/kit.txt")" ]; then
  echo "kit-under-wine: the kit did not pass" >&2
  ok=false
fi

# A find that finds everything and says nothing: a runner that takes it
# for the system's counts every test as skipped.
decoy="$downloads/other tools"
mkdir -p "$decoy"
printf '@exit /b 0\r\n' >"$decoy/find.cmd"
VARNEL_TEST_TIME_LIMIT=5 WINEPATH=$(winepath -w "$decoy") run_kit 'planted (1) & Ωж!' "$work/planted.txt" "$planted"
sed 's/^/  /' "$work/planted.txt"
echo "kit-under-wine: with the planted program: $(closing "$work/planted.txt"), exit status $status"
if [ "$status" -eq 0 ] || [ "$(closing "$work/planted.txt")" != "1 passed, 3 failed" ] ||
   ! grep -q '^FAILED   Planted.Fails, ' "$work/planted.txt" ||
   ! grep -q '^FAILED   Planted.Crashes, ' "$work/planted.txt" ||
   ! grep -q '^FAILED   Planted.Hangs, ' "$work/planted.txt" ||
   ! grep -q '^skipped  Planted.Skips: planted skip$' "$work/planted.txt" ||
   grep -q 'Planted.Passes' "$work/planted.txt"; then
  echo "kit-under-wine: the runner did not report the planted program right" >&2
  ok=false
fi
$ok
