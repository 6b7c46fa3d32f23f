#!/usr/bin/env bash
# Compares the built Varnel.exe with two floors, plain Win32 windows without
# the C++ runtime that carry the same icon group and manifest declarations
# (the project's own and a second one written apart from it): start-up,
# private memory, peak working set, close time and file size, then the
# requests each sends the Wine server over a start; or, with
# --trace first, breaks the start-up of the traced build (preset `trace`)
# down step by step.
# Runs inside with-wine.sh, which has the display, the prefix and a warmed
# wineserver ready.
#   scripts/bench.sh [--each]            (make bench)
#   scripts/bench.sh --trace [--each]    (make bench-trace)
# VARNEL_BENCH_ROUNDS and VARNEL_TRACE_RUNS change the number of rounds and
# of traced runs; VARNEL_BENCH_PROGRAM measures another Varnel.exe (an older
# build, say) against the same floors; VARNEL_TRACE_BEFORE names another
# traced Varnel.exe, run in turn with this build's and compared step by step.
# --each prints every round or run.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VARNEL_BUILD_DIR:-$root/build}

# The traced build (preset `trace`, build-trace/) and, if asked, an older traced exe before it.
trace_programs() {
  build=${VARNEL_BUILD_DIR:-$root/build-trace}
  programs=("$build/Varnel.exe")
  if [ -n "${VARNEL_TRACE_BEFORE:-}" ]; then programs=("$VARNEL_TRACE_BEFORE" "${programs[@]}"); fi
  count=(--runs "${VARNEL_TRACE_RUNS:-200}")
  mode=(--trace)
}

# Varnel, its own floor and the second floor (bench/CMakeLists.txt builds it
# from ../shared/floor), all three in one run of interleaved rounds.
comparison_programs() {
  programs=("${VARNEL_BENCH_PROGRAM:-$build/Varnel.exe}" "$build/bench/varnel_baseline.exe")
  local second=$build/bench/second_floor.exe
  if [ -f "$second" ]; then
    programs+=("$second")
  else
    echo "bench: no second floor ($second): ../shared/floor, wrestool or i686-w64-mingw32-g++ was missing" \
      "at configure time; comparing with the project's floor only" >&2
  fi
  count=()
  if [ -n "${VARNEL_BENCH_ROUNDS:-}" ]; then count=(--rounds "$VARNEL_BENCH_ROUNDS"); fi
  mode=()
}

if [ "${1:-}" = --trace ]; then
  shift
  trace_programs
else
  comparison_programs
fi
probe=$build/bench/varnel_probe.exe
for exe in "$probe" "${programs[@]}"; do
  if [ ! -f "$exe" ]; then
    echo "bench: $exe is missing; build first" >&2
    exit 1
  fi
done

# Each program by the name Wine gives a host path; a failure ends the run here,
# where it would not through a process substitution.
windows_paths=$(winepath -w "${programs[@]}")
mapfile -t arguments <<<"$windows_paths"

# The load shows how far other work on the machine may have moved the figures.
echo "bench: load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) CPUs"
wine "$probe" "${mode[@]}" "${arguments[@]}" "${count[@]}" "$@"
echo "bench: load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
# The same programs once more, counted by what they ask of the Wine server,
# a figure that the machine's load does not move.
if [ ${#mode[@]} -eq 0 ]; then bash "$root/scripts/server-requests.sh" "${programs[@]}"; fi
