#!/usr/bin/env bash
# Compares the built Varnel.exe with the floor, a plain Win32 window without
# the C++ runtime that carries the same icon group and manifest: start-up,
# private memory, peak working set, close time and file size; or, with
# --trace first, breaks the start-up of the traced build down step by step.
# Runs inside with-wine.sh, which has the display, the prefix and a warmed
# wineserver ready.
#   scripts/bench.sh [--each]            (make bench)
#   scripts/bench.sh --trace [--each]    (make bench-trace)
# VARNEL_BENCH_PAIRS and VARNEL_TRACE_RUNS change the number of pairs and of
# traced runs; VARNEL_BENCH_PROGRAM measures another Varnel.exe (an older
# build, say) against the same baseline; VARNEL_TRACE_BEFORE names another
# Varnel-traced.exe, run in turn with this build's and compared step by step.
# --each prints every pair or run.
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${VARNEL_BUILD_DIR:-$root/build}

probe=$build/bench/varnel_probe.exe
if [ "${1:-}" = --trace ]; then
  shift
  programs=("$build/bench/Varnel-traced.exe")
  if [ -n "${VARNEL_TRACE_BEFORE:-}" ]; then programs=("$VARNEL_TRACE_BEFORE" "${programs[@]}"); fi
  count=(--runs "${VARNEL_TRACE_RUNS:-200}")
  mode=(--trace)
else
  programs=("${VARNEL_BENCH_PROGRAM:-$build/Varnel.exe}" "$build/bench/varnel_baseline.exe")
  count=()
  if [ -n "${VARNEL_BENCH_PAIRS:-}" ]; then count=(--pairs "$VARNEL_BENCH_PAIRS"); fi
  mode=()
fi
for exe in "$probe" "${programs[@]}"; do
  if [ ! -f "$exe" ]; then
    echo "bench: $exe is missing; build first" >&2
    exit 1
  fi
done

# shellcheck source=windows-path.sh
. "$root/scripts/windows-path.sh"
arguments=()
for exe in "${programs[@]}"; do arguments+=("$(windows_path "$exe")"); done

# The load shows how far other work on the machine may have moved the figures.
echo "bench: load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) CPUs"
wine "$probe" "${mode[@]}" "${arguments[@]}" "${count[@]}" "$@"
echo "bench: load after:  $(cut -d' ' -f1-3 /proc/loadavg)"
