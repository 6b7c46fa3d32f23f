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
# of traced runs; VARNEL_BENCH_LENGTHS the command lines a comparison runs
# (comma-separated: usual, a number of letters, launchable, longest; the
# probe's usage says what each is) and VARNEL_TRACE_LENGTH the one the trace
# runs (usual unless set); VARNEL_BENCH_PROGRAM measures another Varnel.exe
# (an older build, say) against the same floors; VARNEL_TRACE_BEFORE names
# another traced Varnel.exe, run in turn with this build's and compared step
# by step. For a quick look: VARNEL_BENCH_ROUNDS=20 VARNEL_BENCH_LENGTHS=longest.
# --each prints every round or run.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VARNEL_BUILD_DIR:-$root/build}

# The traced build (preset `trace`, build-trace/) and, if asked, an older traced exe before it.
trace_programs() {
  build=${VARNEL_BUILD_DIR:-$root/build-trace}
  shown=()
  programs=("$build/Varnel.exe")
  if [ -n "${VARNEL_TRACE_BEFORE:-}" ]; then programs=("$VARNEL_TRACE_BEFORE" "${programs[@]}"); fi
  count=(--runs "${VARNEL_TRACE_RUNS:-200}" --length "${VARNEL_TRACE_LENGTH:-usual}")
  mode=(--trace)
  extra=()
}

# Varnel, its own floor and the second floor's copy in this tree, judged,
# and the second floor as ../shared/floor has it, shown beside them
# (bench/CMakeLists.txt builds both), all in one run of interleaved rounds.
comparison_programs() {
  programs=("${VARNEL_BENCH_PROGRAM:-$build/Varnel.exe}" "$build/bench/varnel_baseline.exe")
  local copy=$build/bench/second_floor_copy.exe second=$build/bench/second_floor.exe
  shown=()
  if [ -f "$copy" ] && [ -f "$second" ]; then
    programs+=("$copy")
    shown=("$second")
  else
    echo "bench: no second floor ($second): ../shared/floor, wrestool or i686-w64-mingw32-g++ was missing" \
      "at configure time; comparing with the project's floor only" >&2
  fi
  count=(--lengths "${VARNEL_BENCH_LENGTHS:-usual,16000,launchable,longest}")
  if [ -n "${VARNEL_BENCH_ROUNDS:-}" ]; then count+=(--rounds "$VARNEL_BENCH_ROUNDS"); fi
  mode=()
  extra=("$build/bench/varnel_press_target.exe")
}

if [ "${1:-}" = --trace ]; then
  shift
  trace_programs
else
  comparison_programs
fi
probe=$build/bench/varnel_probe.exe
for exe in "$probe" "${programs[@]}" "${shown[@]}" "${extra[@]}"; do
  if [ ! -f "$exe" ]; then
    echo "bench: $exe is missing; build first" >&2
    exit 1
  fi
done

# Each program by the name Wine gives a host path; a failure ends the run here,
# where it would not through a process substitution.
windows_paths=$(winepath -w "${programs[@]}" "${shown[@]}" "${extra[@]}")
mapfile -t windows <<<"$windows_paths"
arguments=("${windows[@]:0:${#programs[@]}}")
next=${#programs[@]}
for _ in "${shown[@]}"; do arguments+=(--shown "${windows[next]}"); next=$((next + 1)); done
# The stand-in that Start launches while a press is timed.
for _ in "${extra[@]}"; do arguments+=(--press "${windows[next]}"); next=$((next + 1)); done

# The load shows how far other work on the machine may have moved the figures.
echo "bench: load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) CPUs"
wine "$probe" "${mode[@]}" "${arguments[@]}" "${count[@]}" "$@"
echo "bench: load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
# The same programs once more, counted by what they ask of the Wine server,
# a figure that the machine's load does not move.
if [ ${#mode[@]} -eq 0 ]; then bash "$root/scripts/server-requests.sh" "${programs[@]}" "${shown[@]}"; fi
